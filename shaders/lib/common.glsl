#version 410
// Common header: shared uniforms, the colour output, the structures scene code passes
// around, camera rays and small numeric, colour and texturing utilities.
const float EPSILON = 0.0001;
uniform vec2 uResolution;
uniform sampler2D uImages[8];
uniform float uBeats;
uniform float uSeconds;
uniform mat4 uV;
uniform mat4 uFrustum;
layout(location=0) out vec4 outColor0;

struct Ray {
  vec3 origin;
  vec3 direction;
};

struct Hit {
  float totalDistance;
  vec3 point;
  vec3 normal;
  vec4 materialId;
};

struct Material {
  vec3 albedo;
  vec3 additive;
  float specularity;
  float roughness;
  float reflectivity;
  float blur;
  float metallicity;
};

Material MixMaterial(Material a, Material b, float w) {
  return Material(mix(a.albedo, b.albedo, w), mix(a.additive, b.additive, w),
                  mix(a.specularity, b.specularity, w), mix(a.roughness, b.roughness, w),
                  mix(a.reflectivity, b.reflectivity, w), mix(a.blur, b.blur, w),
                  mix(a.metallicity, b.metallicity, w));
}

uniform vec3 uShake;
uniform float uFishEye;
const float PI = 3.1415926535897;

// The camera ray through screen position uv ((0,0) bottom left, (1,1) top right). The origin
// is shaken by two reads of the tiling noise texture (uImages[3], green) so that the shake
// can run forever as uBeats grows.
Ray ScreenRayUV(vec2 uv) {
  vec2 suv = vec2(uBeats * uShake.x, uShake.y);
  vec3 d = mix(mix(uFrustum[0].xyz, uFrustum[1].xyz, uv.x), mix(uFrustum[2].xyz, uFrustum[3].xyz, uv.x),
               uv.y);
  float s1 = texture(uImages[3], suv).g;
  float s2 = texture(uImages[3], suv + 0.5).g;
  Ray ray;
  ray.origin = uV[3].xyz + uV[0].xyz * (s1 - 0.5) * uShake.z + uV[1].xyz * (s2 - 0.5) * uShake.z;
  ray.direction = normalize(d * mat3(uV));
  return ray;
}

// Screen position of the current fragment after the fish-eye remapping: the centre and the
// corners stay, everything else is pulled toward the centre. amount lies in (0, 0.5].
vec2 FishEyeUV(float amount, float factor) {
  vec2 uv = gl_FragCoord.xy / (uResolution.x / factor);
  float aspectRatio = uResolution.x / uResolution.y;
  vec2 center = vec2(0.5, 0.5 / aspectRatio);
  vec2 direction = uv - center;
  float radius = length(direction);
  float bind = length(center);
  float power = PI / bind * amount;
  uv = center + (direction / radius) * tan(radius * power) * bind / tan(bind * power);
  return vec2(uv.x, uv.y * aspectRatio);
}

// The ray of the current fragment; factor is how many screen pixels one pixel of the pass's
// grid spans (1 at full resolution).
Ray ScreenRay(float factor) {
  if (uFishEye > 0.0) return ScreenRayUV(FishEyeUV(uFishEye, factor));
  return ScreenRayUV(gl_FragCoord.xy / (uResolution / factor));
}

Ray ScreenRay() { return ScreenRay(1.0); }
#define sat(x) clamp(x,0.,1.)
float vmax(vec2 v) { return max(v.x, v.y); }
float vmax(vec3 v) { return max(v.x, vmax(v.yz)); }
float vmax(vec4 v) { return max(vmax(v.xy), vmax(v.zw)); }
float vmin(vec2 v) { return min(v.x, v.y); }
float vmin(vec3 v) { return min(v.x, vmin(v.yz)); }
const float TAU = PI + PI;
float sqr(float x) { return x * x; }
float cub(float x) { return sqr(x) * x; }
float quad(float x) { return sqr(sqr(x)); }

// b where b reaches the threshold a, otherwise 0. Written as a select rather than
// step(a, b) * b so that an infinite b below the threshold gives 0 and not 0 * inf = NaN.
float stepPass(float a, float b) { return b >= a ? b : 0.0; }

// How far b exceeds the threshold a, rescaled so that b = 1 gives 1; 0 below a. With a = 1
// the quotient is -inf for every b below 1, which stepPass turns into 0.
float stepNormalized(float a, float b) { return stepPass(0.0, (b - a) / (1.0 - a)); }

// Hue, saturation, value. The 1e-10 terms keep black and grey finite (hue 0, saturation 0).
vec3 rgb2hsv(vec3 c) {
  vec4 K = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
  vec4 p = c.g >= c.b ? vec4(c.g, c.b, K.x, K.y) : vec4(c.b, c.g, K.w, K.z);
  vec4 q = c.r >= p.x ? vec4(c.r, p.y, p.z, p.x) : vec4(p.x, p.y, p.w, c.r);
  float d = q.x - min(q.w, q.y);
  float e = 1.0e-10;
  return vec3(abs(q.z + (q.w - q.y) / (6.0 * d + e)), d / (q.x + e), q.x);
}

vec3 hsv2rgb(vec3 c) {
  return c.z * mix(vec3(1.0), sat(abs(fract(vec3(1.0, 2.0 / 3.0, 1.0 / 3.0) + c.x) * 6.0 - 3.0) - 1.0), c.y);
}

vec3 rgb2hsv(float r, float g, float b) { return rgb2hsv(vec3(r, g, b)); }
vec3 hsv2rgb(float h, float s, float v) { return hsv2rgb(vec3(h, s, v)); }

// Triplanar sample; the .0001 keeps a zero normal from dividing by zero.
vec4 textureTri(sampler2D img, vec3 p, vec3 n) {
  n = abs(n);
  n /= max(.0001, n.x + n.y + n.z);
  return texture(img, p.yz) * n.x + texture(img, p.xz) * n.y + texture(img, p.xy) * n.z;
}

vec4 textureTwo(sampler2D img, vec3 p, vec3 n) {
  n = abs(n);
  n /= max(.0001, n.x + n.z);
  return texture(img, p.zy) * n.x + texture(img, p.xy) * n.z;
}

// Triplanar sample with weights sharpened by the power w. The normalisation is skipped for a
// zero vector, where normalize() would give NaN and the .0001 guard could not help.
vec4 textureTri(sampler2D img, vec3 p, vec3 n, float w) {
  n = pow(abs(n), vec3(w));
  float len = length(n);
  if (len > 0.0) n /= len;
  n /= max(.0001, n.x + n.y + n.z);
  return texture(img, p.yz) * n.x + texture(img, p.xz) * n.y + texture(img, p.xy) * n.z;
}

vec2 projectTri(vec3 p, vec3 n) {
  n = abs(n);
  if (n.x > vmax(n.yz)) return p.zy;
  if (n.y > n.z) return p.xz;
  return p.xy;
}

vec2 projectTri2(vec3 p, vec3 n) {
  vec3 s = sign(n);
  n = abs(n);
  if (n.x > vmax(n.yz)) return p.zy * vec2(s.x, 1.0);
  if (n.y > n.z) return p.xz * s.y;
  return p.xy * vec2(-s.z, 1.0);
}
