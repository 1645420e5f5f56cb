// Light model shared by both scenes: one shaded sample, a GGX specular term, a soft-shadow
// march, directional and point lights, ambient and rim terms, and a macro that turns any
// glowing distance field into a light.

// One shaded sample as the lights see it: the ray points from the eye towards the surface.
struct LightData {
  Ray ray;
  Hit hit;
  Material material;
};

float G1V(float dotNV, float k) { return 1.0 / (dotNV * (1.0 - k) + k); }

// GGX with the roughness as alpha, a fixed F0 and a fourth-power Fresnel falloff (cheaper
// than the fifth power and close enough at these roughnesses).
float ggxSpecular(float NdotV, float NdotL, vec3 N, vec3 L, vec3 V, float roughness) {
  float F0 = 0.5;
  vec3 H = normalize(V + L);
  float NdotH = sat(dot(N, H));
  float LdotH = sat(dot(L, H));
  float a2 = roughness * roughness;
  float D = a2 / (PI * sqr(NdotH * NdotH * (a2 - 1.0) + 1.0));
  float x = 1.0 - LdotH;
  float F = F0 + (1.0 - F0) * cub(x) * x;
  float vis = G1V(NdotL, a2 * 0.5) * G1V(NdotV, a2 * 0.5);
  return NdotL * D * F * vis;
}

vec3 AmbientLight(LightData data, vec3 color) {
  return data.material.albedo * color * (1.0 - data.material.specularity);
}

// 1 where the surface is seen edge-on, 0 where it faces the eye. The base is kept at or above
// zero: rounding can push 1 + dot(N, D) a hair below zero, where pow is undefined.
vec3 RimLight(LightData data, vec3 color, float power) {
  return pow(sat(1.0 + dot(data.hit.normal, data.ray.direction)), power) * data.material.albedo * color;
}

struct ShadowArgs {
  float near;
  float far;
  float hardness;
  int steps;
};

ShadowArgs shadowArgs() { return ShadowArgs(0.1, 100.0, 128.0, 32); }

// The scene's field; each scene fragment supplies the body.
float fField(vec3 p, out vec4 m);

float fField(vec3 p) {
  vec4 m;
  return fField(p, m);
}

// Soft shadow: march towards the light and keep the narrowest cone the ray squeezed through.
// Contact is tested before the distance limit so that a blocker just past far still counts.
float Shadow(Ray ray, ShadowArgs shadow) {
  float dist = shadow.near;
  float atten = 1.0;
  for (int i = 0; i < shadow.steps; ++i) {
#ifdef SHADOW_CASTER
    float s = fShadowCaster(ray.origin + ray.direction * dist);
#else
    float s = fField(ray.origin + ray.direction * dist);
#endif
    if (s < EPSILON) return 0.0;
    if (dist > shadow.far) return atten;
    atten = min(atten, shadow.hardness * s / dist);
    dist += s;
  }
  return atten;
}

// The core of every light. atten dims the diffuse term fully and the specular term only in
// proportion to (1 - roughness); metals tint their highlight with their albedo.
vec3 _DirectionalLight(LightData data, vec3 direction, vec3 color, float atten) {
  vec3 N = data.hit.normal;
  vec3 V = -data.ray.direction;
  vec3 L = normalize(direction);
  float NdotV = sat(dot(N, V));
  float NdotL = sat(dot(N, L));
  vec3 diffuse = atten * data.material.albedo * NdotL;
  vec3 specular = mix(atten, 1.0, data.material.roughness) *
                  mix(vec3(1.0), data.material.albedo, data.material.metallicity) *
                  ggxSpecular(NdotV, NdotL, N, L, V, max(0.001, data.material.roughness));
  return color * mix(diffuse, specular, data.material.specularity);
}

vec3 DirectionalLight(LightData data, vec3 direction, vec3 color) {
  return _DirectionalLight(data, direction, color, 1.0);
}

vec3 DirectionalLight(LightData data, vec3 direction, vec3 color, ShadowArgs shadow) {
  float atten = Shadow(Ray(data.hit.point, normalize(direction)), shadow);
  return _DirectionalLight(data, direction, color, atten);
}

// lightRadius > 0: the falloff 1 / (1 + d / lightRadius)^2 of a light with a body;
// otherwise plain inverse square.
vec3 _PointLight(LightData data, vec3 point, vec3 color, float lightRadius, float atten) {
  vec3 direction = point - data.hit.point;
  float d = length(direction);
  if (lightRadius > 0.0) {
    atten /= 1.0 + 2.0 * d / lightRadius + d * d / (lightRadius * lightRadius);
  } else {
    atten /= d * d;
  }
  return _DirectionalLight(data, direction, color, atten);
}

vec3 PointLight(LightData data, vec3 point, vec3 color) { return _PointLight(data, point, color, 0.0, 1.0); }

vec3 PointLight(LightData data, vec3 point, vec3 color, float lightRadius) {
  return _PointLight(data, point, color, lightRadius, 1.0);
}

// The shadow march stops at the light itself.
vec3 PointLight(LightData data, vec3 point, vec3 color, float lightRadius, ShadowArgs shadow) {
  vec3 toLight = point - data.hit.point;
  shadow.far = length(toLight);
  float atten = Shadow(Ray(data.hit.point, normalize(toLight)), shadow);
  return _PointLight(data, point, color, lightRadius, atten);
}

// Tap offset of the emitter gradient below.
const vec2 e = vec2(EPSILON + EPSILON, 0.0);

// Light from a glowing field f (both forms defined by the scene), inside a function whose
// LightData is named data: the colour is the emitter's material, the direction the emitter
// field's gradient, the falloff 1 / (1 + dE^3) outside the emitter and none inside it.
// One line: GLSL 4.10 has no line continuation.
#define IMPL_EMISSIVE_LIGHT(r, f) { vec4 cl; float dE = f(data.hit.point, cl); vec3 nE = normalize(vec3(f(data.hit.point + e.xyy), f(data.hit.point + e.yxy), f(data.hit.point + e.yyx)) - dE); r += DirectionalLight(data, -nE, cl.xyz) / max(1.0, 1.0 + cub(dE)); }
