// Distance fields: signed distances of primitive shapes (negative inside), operators that
// fold or repeat space before a primitive is evaluated (they return the chosen cell), and
// operators that combine two distances, with or without the running material vector.

// Turns the point clockwise by a, which turns the space counter-clockwise.
void pR(inout vec2 p, float a) { p = cos(a) * p + sin(a) * vec2(p.y, -p.x); }

// Combinations that carry the material vector; strict tests, so a tie keeps what is there.
void fOpUnion(inout float a, float b, inout vec4 m, vec4 n) {
  if (b < a) {
    a = b;
    m = n;
  }
}
void fOpIntersection(inout float a, float b, inout vec4 m, vec4 n) {
  if (b > a) {
    a = b;
    m = n;
  }
}
void fOpDifference(inout float a, float b, inout vec4 m, vec4 n) {
  if (-b > a) {
    a = -b;
    m = n;
  }
}

float fOpUnionRound(float a, float b, float r) { return max(r, min(a, b)) - length(max(r - vec2(a, b), 0.0)); }
float fOpUnionChamfer(float a, float b, float r) { return min(a, min(b, (a + b - r) * sqrt(.5))); }
float fOpIntersectionRound(float a, float b, float r) { return min(-r, max(a, b)) + length(max(r + vec2(a, b), 0.0)); }
float fOpIntersectionChamfer(float a, float b, float r) { return max(a, max(b, (a + b + r) * sqrt(.5))); }
float fOpDifferenceRound(float a, float b, float r) { return fOpIntersectionRound(a, -b, r); }
float fOpDifferenceChamfer(float a, float b, float r) { return fOpIntersectionChamfer(a, -b, r); }
float fOpUnionSoft(float a, float b, float r) { return min(a, b) - sqr(max(r - abs(a - b), 0.0)) * .25 / r; }
float fOpUnionStairs(float a, float b, float r, float n) {
  float s = r / n;
  float u = b - r;
  return min(min(a, b), 0.5 * (u + a + abs(mod(u - a + s, 2.0 * s) - s)));
}
float fOpPipe(float a, float b, float r) { return length(vec2(a, b)) - r; }
float fOpEngrave(float a, float b, float r) { return max(a, (a + r - abs(b)) * sqrt(0.5)); }
float fOpGroove(float a, float b, float ra, float rb) { return max(a, min(a + ra, rb - abs(b))); }
float fOpTongue(float a, float b, float ra, float rb) { return min(a, max(a - ra, abs(b) - rb)); }
float fOpEngraveRound(float a, float b, float r) {
  return max(a, min(r - abs(b), min(a + r, length(abs(vec2(a, b)) - r) - r)));
}
float IntersectTaper(float a, float b, float r) { return max(b, min(a, (a - r - b) * sqrt(0.5))); }

float fTube(vec2 p, float r) { return length(p) - r; }
float fSphere(vec3 p, float r) { return length(p) - r; }
float fSlab(float p, float s) { return abs(p) - s; }
float fBox(vec2 p, vec2 s) { return vmax(abs(p) - s); }
float fBox(vec3 p, vec3 s) { return vmax(abs(p) - s); }

// Exact box distance: the largest axis excess inside, the Euclidean distance outside.
float fBoxRound(vec3 p, vec3 s) {
  vec3 q = abs(p) - s;
  float r = vmax(q);
  if (r > 0.0) r = length(max(q, 0.0));
  return r;
}
float fBoxRound(vec2 p, vec2 s) {
  vec2 q = abs(p) - s;
  float r = vmax(q);
  if (r > 0.0) r = length(max(q, 0.0));
  return r;
}

float fBoxChamfer(vec3 p, vec3 s) {
  p = abs(p) - s;
  s = max(p, 0.0);
  return (s.x + s.y + s.z) * sqrt(0.5) + vmax(p - s);
}
float fBoxChamfer(vec2 p, vec2 s) {
  p = abs(p) - s;
  s = max(p, 0.0);
  return (s.x + s.y) * sqrt(0.5) + vmax(p - s);
}

float fDiamond(vec3 p, float s) { return dot(abs(p), normalize(vec3(1))) - s; }
float fOctahedron(vec3 p, float r) { return dot(abs(p), vec3(1.0)) / sqrt(3.0) - r; }

// Ring in the xy plane around the z axis: tube radius a, ring radius r.
float fTorus(vec3 p, float a, float r) { return length(vec2(length(p.xy) - r, p.z)) - a; }
float fSquareTorus(vec3 p, vec2 s, float r) { return fBox(vec2(fTube(p.xy, r), p.z), s); }
float fCylinder(vec3 p, float r, float h) { return max(fTube(p.xz, r), fSlab(p.y, h)); }
float fHollowTube(vec3 p, float r, float h, float t) { return max(abs(length(p.xz) - r) - t, abs(p.y) - h); }
float fCapsule(vec3 p, float r, float h) {
  p.y = max(0.0, abs(p.y) - h);
  return length(p) - r;
}
float fCapsule(vec2 p, float r, float c) {
  return mix(abs(p.x) - r, length(vec2(p.x, abs(p.y) - c)) - r, step(c, abs(p.y)));
}
float fLineSegment(vec2 p, vec2 a, vec2 b) {
  vec2 ab = b - a;
  float t = sat(dot(p - a, ab) / dot(ab, ab));
  return length((ab * t + a) - p);
}
float fLineSegment(vec3 p, vec3 a, vec3 b) {
  vec3 ab = b - a;
  float t = sat(dot(p - a, ab) / dot(ab, ab));
  return length((ab * t + a) - p);
}
float fCapsule(vec2 p, vec2 a, vec2 b, float r) { return fLineSegment(p, a, b) - r; }
float fCapsule(vec3 p, vec3 a, vec3 b, float r) { return fLineSegment(p, a, b) - r; }

// Equilateral triangle, flat side up, apex down.
float fTriangle(vec2 p, float r) {
  vec2 a = vec2(.25, -.144);
  vec2 b = normalize(a);
  return max(dot(vec2(abs(p.x), p.y) - a * r, b), p.y - .289 * r);
}

// Regular hexagon with flat sides facing +-x, made of two opposed triangles.
float fHexagon(vec2 p, float s) {
  s *= sqrt(2.0);
  return max(fTriangle(p.yx, s), fTriangle(-p.yx, s));
}
// Repetition with cells of size s centred on the multiples of s; returns the cell index.
#define P(T,S) T pMod(inout T p,S s){T c=floor(p/s+.5);p=(fract(p/s+.5)-.5)*s;return c;}
P(float,float) P(vec2,float) P(vec2,vec2) P(vec3,float) P(vec3,vec3) P(vec4,float) P(vec4,vec4)
#undef P

// n-fold angular repetition around the origin: the sector around +y lands around +x.
float pModPolar(inout vec2 x, float n) {
  float a = atan(x.x, x.y);
  float b = length(x);
  float c = pMod(a, TAU / n);
  x = vec2(cos(a), sin(a)) * b;
  return mod(c, n);
}
float pModPolarMirror(inout vec2 x, float n) {
  float a = atan(x.x, x.y);
  float b = length(x);
  float c = pMod(a, TAU / n);
  if (int(c) % 2 == 1) a = -a;
  x = vec2(cos(a), sin(a)) * b;
  return mod(c, n);
}

float pModMirror(inout float x, float s) {
  float c = pMod(x, s);
  if (int(c) % 2 == 1) x = -x;
  return c;
}
vec2 pModMirror(inout vec2 x, vec2 s) {
  vec2 c = pMod(x, s);
  x = mix(x, -x, vec2(ivec2(c) % 2));
  return c;
}
vec3 pModMirror(inout vec3 x, vec3 s) {
  vec3 c = pMod(x, s);
  x = mix(x, -x, vec3(ivec3(c) % 2));
  return c;
}

// n equal cells between s and e, the first and last extended outward; returns (cell size,
// cell index).
vec2 pModRange(inout float x, float s, float e, float n) {
  float d = e - s;
  float z = d / n;
  float t = (x - s) / d;
  float i = floor(t * n);
  if (x < s + z) {
    x -= s + z * .5;
    return vec2(z, 0.0);
  } else if (x > e - z) {
    x -= e - z * .5;
    return vec2(z, n - 1.0);
  }
  x = (fract(t * n) - .5) * d / n;
  return vec2(d / n, i);
}

// Repetition with cell size z limited to the cells s to e.
float pModInterval(inout float p, float z, float s, float e) {
  float c = floor(p / z + .5);
  p = (fract(p / z + .5) - .5) * z;
  if (c > e) {
    p += z * (c - e);
    return e;
  }
  if (c < s) {
    p += z * (c - s);
    return s;
  }
  return c;
}

// Surface detail: a grid of unit cells, each with a square column of random height.
float fGreeble(vec3 p, float h) {
  vec2 cell = pMod(p.xz, vec2(1.0));
  float bounds = vmax(abs(p.xz));
  return max(p.y - h, min(0.6 - bounds, max(p.y - h * h1(cell), bounds - 0.45)));
}

// Surface detail: 2 x 2 cells with random chamfered boxes and rings of pipes.
float fComplexGreeble(vec3 p, float moduleHeight, float moduleChance) {
  vec2 cell = pMod(p.xz, vec2(2.0));
  vec4 rand = h4(cell);
  const float padding = 0.2;
  float result = 1.0 - vmax(abs(p.xz)) + padding;
  float cellBoundary = result;
  if (moduleChance > (rand.x + rand.y + rand.z + rand.w) * 0.25) {
    float cubeSize = sqr(rand.x) * (1.0 - padding);
    float pipeSize = sqr(rand.w) * (1.0 - padding);
    p.xz -= rand.yz * (1.0 - max(pipeSize, cubeSize) - padding);
    vec3 q = abs(p);
    float sz = cubeSize * (1.0 - rand.y * 0.2);
    result = min(result, fBoxChamfer(q, vec3(sz, sz * moduleHeight, sz)) - cubeSize * rand.y * 0.2);
    pipeSize *= 0.5;
    p.x = max(0.0, abs(p.x) - pipeSize);
    // A zero pipe size (the hash is exactly 0 in the cell at the origin) means no pipes: the
    // repetition would divide by a cell size of 0 and turn the distance into NaN.
    if (pipeSize > 0.0) {
      pModInterval(p.z, pipeSize * 0.9, -2.0, 2.0);
      result = min(result, fTorus(p, pipeSize * 0.2, pipeSize * 0.8 * moduleHeight));
    }
  }
  result = max(abs(p.y - 0.5) - 0.5, result);
  return min(fOpEngrave(p.y, cellBoundary - padding, 0.07), result);
}
float fComplexGreeble(vec3 p) { return fComplexGreeble(p, 1.0, 2.0); }

// Folds the plane into one of three 120-degree sectors.
vec2 pTriangleSpace(vec2 p, float r) {
  vec2 a = vec2(.25, -.144) * r * 2.0;
  vec2 b = normalize(a);
  vec2 c = vec2(p.x, p.y + a.y);
  vec2 turnedB = vec2(p.x * b.y + p.y * b.x, p.y * b.y + a.y - p.x * b.x);
  vec2 turnedA = vec2(p.x * b.y - p.y * b.x, p.y * b.y + a.y + p.x * b.x);
  if (turnedB.y > c.y) c = turnedB;
  if (turnedA.y > c.y) c = turnedA;
  return c;
}

// Hexagonal tiling: uv becomes the point in its hexagon's frame, edgeDist the distance to the
// hexagon's edge in the tiling's units; returns the hexagon's cell coordinates.
vec2 pHexagonTiles(inout vec2 uv, out float edgeDist) {
  uv.x *= sqrt(4.0 / 3.0);
  const float onCircleAdjust = 0.5 / sqrt(0.75);
  uv *= onCircleAdjust;
  uv.x -= 0.5;
  float cx = floor(uv.x);
  uv.y += mod(floor(uv.x), 2.0) * 0.5;
  float cy = floor(uv.y);
  vec2 st = fract(uv) - 0.5;
  uv = abs(st);
  float s = max(uv.x * 1.5 + uv.y, uv.y + uv.y);
  if (s > 1.0) {
    float o = -sign(mod(cx, 2.0) - 0.5);
    if (st.y * o > 0.0) cy += o;
    cx += sign(st.x);
    st.x -= sign(st.x);
    st.y -= sign(st.y) * 0.5;
  }
  s = abs(s - 1.0);
  st.x *= sqrt(0.75);
  st /= onCircleAdjust;
  uv = st;
  edgeDist = s;
  return vec2(cx, cy);
}
