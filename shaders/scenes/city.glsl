// The night city: a dim sky, a glowing ring and sphere as the only lights, a displaced
// ground and the building grid.
vec3 FogColor(Ray ray, float fog) {
  return mix(vec3(0.05, 0.01, 0.02), vec3(0.02, 0.02, 0.05), smoothstep(-0.2, 0.2, ray.direction.y));
}

uniform float uTorusFloatY;

float fEmissive(vec3 p, out vec4 m) {
  m = vec4(20.0, 1.0, 6.0, -1.0);
  m.xyz *= uFlash;
  float r = fTorus(p + vec3(270.0, 5.0 + uTorusFloatY, 380.0), 1.0, 40.0);
  float ir = fSphere(p + vec3(600.0, -2.0, 700.0), 8.0);
  fOpUnion(r, ir, m, vec4(5.0, 2.0, 1.0, -1.0));
  return r;
}

float fEmissive(vec3 p) {
  vec4 m;
  return fEmissive(p, m);
}

// Union in a fixed order: on a tie the earlier object keeps the surface.
float fField(vec3 p, out vec4 m) {
  float r = fEmissive(p, m);
  float ir = p.y + 4.0 * texture(uImages[3], p.xz * 0.01).g;
  fOpUnion(r, ir, m, vec4(p, 1.0));
  vec4 im;
  ir = fBuildings(p, im);
  fOpUnion(r, ir, m, im);
  return r;
}

Material GetMaterial(Hit hit) {
  int id = int(hit.materialId.w);
  if (id == -1) return Material(vec3(0.0), hit.materialId.xyz, 0.0, 0.0, 0.0, 0.0, 0.0);
  if (id == 2) return BuildingMaterial(hit, 0.7);
  return Material(vec3(2.0), vec3(0.0), 0.0, 0.0, 0.0, 0.0, 0.0);
}

// Only the glowing objects light the city.
vec3 Lighting(LightData data) {
  vec3 result = vec3(0.0);
  IMPL_EMISSIVE_LIGHT(result, fEmissive);
  return result;
}

vec3 Normal(inout Hit hit) {
  vec2 h = vec2(EPSILON * 10.0, 0.0);
  vec3 p = hit.point;
  return normalize(vec3(fField(p + h.xyy), fField(p + h.yxy), fField(p + h.yyx)) - fField(p));
}
