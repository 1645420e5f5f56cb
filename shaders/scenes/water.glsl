// The sea that ends at z = 0: a wavy water slab, the sea floor with a nest of stones around
// a glowing egg, the building grid rising through it, and a low sun.
uniform float uEgg;
const vec3 waterTint = vec3(0.2, 1.0, 1.0);
vec3 uSunDir = normalize(vec3(0.0, 0.1, 1.0));
vec3 uSunColor = vec3(3.5, 1.5, 1.0);

// Dims the sun for an eye under water.
float SunAttenuation(float y) { return 1.0 / (1.0 + max(0.0, -y * 0.05)); }

float RayPlaneIsect(Ray ray, vec3 origin, vec3 normal) {
  return dot(origin - ray.origin, normal) / dot(ray.direction, normal);
}

// The sky with the sun's glow, halo and disc and a band along the horizon; seen through the
// water body it is tinted, seen past the cut at z = 0 it is not.
vec3 FogColor(Ray ray, float fog) {
  vec3 sky = mix(vec3(0.2, 0.4, 0.6), vec3(0.02, 0.01, 0.04), ray.direction.y * 0.5 + 0.5);
  float z = dot(ray.direction, uSunDir);
  float sun = (z * 0.5 + 0.5) * 0.1 + smoothstep(0.9, 1.0, z) * 0.2 + smoothstep(0.999, 1.0, z);
  sun += 1.0 - pow(abs(ray.direction.y), 0.1);
  sun *= SunAttenuation(ray.origin.y);
  vec3 res = mix(sky, uSunColor, sun * sun);
  float t = RayPlaneIsect(ray, vec3(0.0), vec3(0.0, 1.0, 0.0));
  if (sign(t) == sign(ray.origin.y) || (ray.origin.z + ray.direction.z * t > 0.0 && ray.origin.y < 0.0)) {
    if (sign(RayPlaneIsect(ray, vec3(0.0), vec3(0.0, 0.0, 1.0))) != sign(ray.origin.z)) res *= waterTint;
  }
  return res;
}

uniform float uBlack;

// The egg: a sphere with eight twisted, sheared spikes, squeezed in a wave that runs with
// the beat; uBlack shrinks it.
float fEmissive(vec3 p, out vec4 m) {
  m = vec4(0.0, 0.0, 0.0, -1.0);
  m.xyz = vec3(100.0, 50.0, 10.0) * uEgg;
  p -= vec3(-240.0, -29.0, 488.0);
  p.xz *= 1.0 + 0.2 * sin(p.y + uBeats);
  float r = fSphere(p, 4.0 * (1.0 - uBlack));
  pR(p.xz, p.y * 0.1);
  pModPolar(p.xz, 8.0);
  p.x -= p.y;
  r = fOpUnionSoft(r, fCapsule(p, 0.1, 16.0 * sqr(1.0 - uBlack)) * 0.5, 0.5);
  return r;
}

float fEmissive(vec3 p) {
  vec4 m;
  return fEmissive(p, m);
}

float fField(vec3 p, out vec4 m) {
  float r = fEmissive(p, m);
  float t = texture(uImages[3], p.xz * 0.05 + uBeats * 0.05).r;
  float ir = abs(p.y) - 0.2 + t * 0.2;
  fOpUnion(r, ir, m, vec4(p, 1.0));
  ir = p.y + 30.0 + t;
  vec3 p1 = p - vec3(-240.0, -31.0, 488.0);
  float k = pModPolar(p1.xz, 9.0);
  pR(p1.xy, h1(k) * 0.1);
  p1.x -= 5.0;
  ir = min(ir, fBoxRound(p1, vec3(1.0, 1.0, 1.0)) - 1.0);
  fOpUnion(r, ir, m, vec4(p, 3.0));
  p1 = p;
  p1.x += 100.0;
  pR(p1.xz, 0.2);
  vec4 im;
  fOpUnion(r, fBuildings(p1, im), m, im);
  return max(-p.z, r);
}

Material GetMaterial(Hit hit) {
  int id = int(hit.materialId.w);
  if (id == -1) return Material(hit.materialId.xyz, 0.1 * hit.materialId.xyz, 0.0, 0.0, 0.0, 0.0, 0.0);
  if (id == 1) return Material(waterTint, vec3(0.0), 0.1, 0.3, 1.0, 0.0, 1.0);
  if (id == 2) {
    Material building = BuildingMaterial(hit, 0.2);
    if (hit.point.y < 0.0) building.additive *= waterTint * 0.25;
    return building;
  }
  return Material(vec3(0.2, 0.1, 0.2), vec3(0.0), 0.0, 0.0, 0.0, 0.0, 0.0);
}

vec3 Lighting(LightData data) {
  vec3 result = DirectionalLight(data, uSunDir, uSunColor * SunAttenuation(data.ray.origin.y), shadowArgs());
  result += DirectionalLight(data, -uSunDir, vec3(0.0, 0.1, 0.1));
  IMPL_EMISSIVE_LIGHT(result, fEmissive);
  if (data.hit.point.y < 0.0) result *= waterTint;
  return result;
}

vec3 Normal(inout Hit hit) {
  vec2 h = vec2(EPSILON + EPSILON, 0.0);
  vec3 p = hit.point;
  return normalize(vec3(fField(p + h.xyy), fField(p + h.yxy), fField(p + h.yyx)) - fField(p));
}
