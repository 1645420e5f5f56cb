// Hashes and noise: every pseudo-random number of the show comes from h4 below, so its
// constants decide the city layout and both generated textures and must not change.

// Core hash: four values in [0, 1) from a vec4. The first multiplier really is 1031.
vec4 h4(vec4 p4) {
  p4 = fract(p4 * vec4(1031, .1030, .0973, .1099));
  p4 += dot(p4, p4.wzxy + 19.19);
  return fract((p4.xxyz + p4.yzzw) * p4.zywx);
}
vec4 h4(float p) { return h4(vec4(p)); }
vec4 h4(vec2 p) { return h4(p.xyxy); }
vec4 h4(vec3 p) { return h4(p.xyzx); }
vec3 h3(vec4 p) { return h4(p).xyz; }
vec3 h3(float p) { return h4(vec4(p)).xyz; }
vec3 h3(vec2 p) { return h4(p.xyxy).xyz; }
vec3 h3(vec3 p) { return h4(p.xyzx).xyz; }
vec2 h2(vec4 p) { return h4(p).xy; }
vec2 h2(float p) { return h4(vec4(p)).xy; }
vec2 h2(vec2 p) { return h4(p.xyxy).xy; }
vec2 h2(vec3 p) { return h4(p.xyzx).xy; }
float h1(vec4 p) { return h4(p).x; }
float h1(float p) { return h4(vec4(p)).x; }
float h1(vec2 p) { return h4(p.xyxy).x; }
float h1(vec3 p) { return h4(p.xyzx).x; }

// Periodic value noise: one unit of v holds s lattice cells, corners wrap into [0, s), and 11
// is added to each corner so that the wrapped lattice does not start at the hash's zero.
float snoise(float v, float s) {
  v *= s;
  float f = floor(v);
  float w = v - f;
  w = w * w * (3. - 2. * w);
  return mix(h1(mod(f, s) + 11.), h1(mod(f + 1., s) + 11.), w);
}
float snoise(vec2 v, vec2 s) {
  v *= s;
  vec2 f = floor(v);
  vec2 w = v - f;
  w = w * w * (3. - 2. * w);
  return mix(mix(h1(mod(f, s) + 11.), h1(mod(f + vec2(1, 0), s) + 11.), w.x),
             mix(h1(mod(f + vec2(0, 1), s) + 11.), h1(mod(f + vec2(1, 1), s) + 11.), w.x), w.y);
}
float snoise(vec3 v, vec3 s) {
  v *= s;
  vec3 f = floor(v);
  vec3 w = v - f;
  w = w * w * (3. - 2. * w);
  return mix(mix(mix(h1(mod(f, s) + 11.), h1(mod(f + vec3(1, 0, 0), s) + 11.), w.x),
                 mix(h1(mod(f + vec3(0, 1, 0), s) + 11.), h1(mod(f + vec3(1, 1, 0), s) + 11.), w.x), w.y),
             mix(mix(h1(mod(f + vec3(0, 0, 1), s) + 11.), h1(mod(f + vec3(1, 0, 1), s) + 11.), w.x),
                 mix(h1(mod(f + vec3(0, 1, 1), s) + 11.), h1(mod(f + vec3(1, 1, 1), s) + 11.), w.x), w.y),
             w.z);
}
float snoise(vec2 v, float s) { return snoise(v, vec2(s)); }
float snoise(vec3 v, float s) { return snoise(v, vec3(s)); }

// Plain value noise on the unit lattice.
float snoise(float v) {
  float f = floor(v);
  float w = v - f;
  w = w * w * (3. - 2. * w);
  return mix(h1(f), h1(f + 1.), w);
}
float snoise(vec2 v) {
  vec2 f = floor(v);
  vec2 w = v - f;
  w = w * w * (3. - 2. * w);
  return mix(mix(h1(f), h1(f + vec2(1, 0)), w.x), mix(h1(f + vec2(0, 1)), h1(f + vec2(1, 1)), w.x), w.y);
}
float snoise(vec3 v) {
  vec3 f = floor(v);
  vec3 w = v - f;
  w = w * w * (3. - 2. * w);
  return mix(mix(mix(h1(f), h1(f + vec3(1, 0, 0)), w.x), mix(h1(f + vec3(0, 1, 0)), h1(f + vec3(1, 1, 0)), w.x),
                 w.y),
             mix(mix(h1(f + vec3(0, 0, 1)), h1(f + vec3(1, 0, 1)), w.x), mix(h1(f + vec3(0, 1, 1)), h1(f + vec3(1, 1, 1)), w.x),
                 w.y),
             w.z);
}

// Folds a lattice coordinate into [0, s); the Worley noise only needs neighbours one cell
// outside the range folded back.
vec2 _wrap(vec2 v, vec2 s) { return mix(mod(v, s), v + s, lessThan(v, vec2(0))); }
vec3 _wrap(vec3 v, vec3 s) { return mix(mod(v, s), v + s, lessThan(v, vec3(0))); }

// Cellular noise: (squared distance to the nearest feature point, that point's cell). The
// first neighbour in loop order wins a tie.
vec4 worley(vec3 v, vec3 s) {
  vec3 n = floor(v * s);
  vec3 f = fract(v * s);
  float m = 8.;
  vec3 z = vec3(0);
  for (int k = -1; k <= 1; k++) {
    for (int j = -1; j <= 1; j++) {
      for (int i = -1; i <= 1; i++) {
        vec3 g = vec3(i, j, k);
        vec3 q = _wrap(n + g, s);
        vec3 o = h3(q);
        vec3 r = g - f + o;
        float d = dot(r, r);
        if (d < m) {
          m = d;
          z = q;
        }
      }
    }
  }
  return vec4(m, z);
}
vec3 worley(vec2 v, vec2 s) {
  vec2 n = floor(v * s);
  vec2 f = fract(v * s);
  float m = 8.;
  vec2 z = vec2(0);
  for (int j = -1; j <= 1; j++) {
    for (int i = -1; i <= 1; i++) {
      vec2 g = vec2(i, j);
      vec2 q = _wrap(n + g, s);
      vec2 o = h2(q);
      vec2 r = g - f + o;
      float d = dot(r, r);
      if (d < m) {
        m = d;
        z = q;
      }
    }
  }
  return vec3(m, z);
}
vec4 worley(vec3 v, float s) { return worley(v, vec3(s)); }
vec3 worley(vec2 v, float s) { return worley(v, vec2(s)); }
vec4 worley(vec3 v) {
  vec3 n = floor(v);
  vec3 f = fract(v);
  float m = 8.;
  vec3 z = vec3(0);
  for (int k = -1; k <= 1; k++) {
    for (int j = -1; j <= 1; j++) {
      for (int i = -1; i <= 1; i++) {
        vec3 g = vec3(i, j, k);
        vec3 q = n + g;
        vec3 o = h3(q);
        vec3 r = g - f + o;
        float d = dot(r, r);
        if (d < m) {
          m = d;
          z = q;
        }
      }
    }
  }
  return vec4(m, z);
}
vec3 worley(vec2 v) {
  vec2 n = floor(v);
  vec2 f = fract(v);
  float m = 8.;
  vec2 z = vec2(0);
  for (int j = -1; j <= 1; j++) {
    for (int i = -1; i <= 1; i++) {
      vec2 g = vec2(i, j);
      vec2 q = n + g;
      vec2 o = h2(q);
      vec2 r = g - f + o;
      float d = dot(r, r);
      if (d < m) {
        m = d;
        z = q;
      }
    }
  }
  return vec3(m, z);
}

// Normalised fractal sums (weights 1, w, w^2, ...). The plain form scales v by f per octave;
// the tiled form keeps v and multiplies the period s by f, which the periodic noise applies.
#define FBM(l,c,q) float l(c v,int n,float f,float w){float t=0.,a=0.,b=1.;for(int i=0;i<n;i++){t+=q(v)*b;a+=b;b*=w;v*=f;}return t/a;}
#define FBM_TILED(l,c,q) float l(c v,c s,int n,float f,float w){v=mod(v,s);float t=0.,a=0.,b=1.;for(int i=0;i<n;i++){t+=q(v,s)*b;a+=b;b*=w;s*=f;}return t/a;}
FBM(perlin,float,snoise) FBM(perlin,vec2,snoise) FBM(perlin,vec3,snoise) FBM_TILED(perlin,float,snoise) FBM_TILED(perlin,vec2,snoise) float perlin(vec2 v,float s,int n,float f,float w){return perlin(v,vec2(s),n,f,w);} FBM_TILED(perlin,vec3,snoise) float perlin(vec3 v,float s,int n,float f,float w){return perlin(v,vec3(s),n,f,w);}
#undef FBM
#undef FBM_TILED
#define FBM(l,c,q) float l(c v,int n,float f,float w){float t=0.,a=0.,b=1.;for(int i=0;i<n;i++){t+=q(v).x*b;a+=b;b*=w;v*=f;}return t/a;}
#define FBM_TILED(l,c,q) float l(c v,c s,int n,float f,float w){v=mod(v,s);float t=0.,a=0.,b=1.;for(int i=0;i<n;i++){t+=q(v,s).x*b;a+=b;b*=w;s*=f;}return t/a;}
FBM(billows,vec2,worley) FBM(billows,vec3,worley) FBM_TILED(billows,vec2,worley) float billows(vec2 v,float s,int n,float f,float w){return billows(v,vec2(s),n,f,w);} FBM_TILED(billows,vec3,worley) float billows(vec3 v,float s,int n,float f,float w){return billows(v,vec3(s),n,f,w);}
#undef FBM
#undef FBM_TILED

// Distance to the nearest Voronoi cell border, the nearest cell and the x of the vector to
// its feature point (a vec4 has no room for the y).
vec4 voronoiFast(vec2 x) {
  vec2 n = floor(x);
  vec2 f = fract(x);
  float md1 = 8.0;
  vec2 mr = vec2(0);
  vec2 s = vec2(0);
  for (int j = -1; j <= 1; j++) {
    for (int i = -1; i <= 1; i++) {
      vec2 g = vec2(i, j);
      vec2 o = h2(n + g);
      vec2 r = g + o - f;
      float d = dot(r, r);
      if (d < md1) {
        md1 = d;
        mr = r;
        s = g + n;
      }
    }
  }
  float md = 8.0;
  for (int j = -1; j <= 1; j++) {
    for (int i = -1; i <= 1; i++) {
      vec2 g = vec2(i, j);
      vec2 o = h2(n + g);
      vec2 r = g + o - f;
      if (dot(mr - r, mr - r) > EPSILON) md = min(md, dot(0.5 * (mr + r), normalize(r - mr)));
    }
  }
  return vec4(md, s, mr.x);
}
