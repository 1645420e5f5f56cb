// Reflection pass: one reflected ray per REFL_FACTOR x REFL_FACTOR block of screen pixels,
// written to the lower-left 1/REFL_FACTOR region; colour times tint, with the blur amount in w.
void main() {
  outColor0 = vec4(0.0);
#ifdef REFL_FACTOR
  ivec2 fc = ivec2(gl_FragCoord.xy);
  vec2 region = uResolution / float(REFL_FACTOR);
  if (float(fc.x) >= region.x || float(fc.y) >= region.y) return;
  vec4 specularColor_roughness = texelFetch(uImages[2], fc * REFL_FACTOR, 0);
  if (vmax(specularColor_roughness) == 0.0) return;
  Ray ray = ScreenRay(float(REFL_FACTOR));
  // The normal word may be a NaN or denormal pattern: read it exactly, never filtered.
  vec4 gbuf = texelFetch(uImages[1], fc * REFL_FACTOR, 0);
  int word = floatBitsToInt(gbuf.w);
  vec2 nc = vec2(word & 32767, (word >> 15) & 32767) / 16383.5 - 1.0;
  float z = sqrt(1.0 - sat(dot(nc, nc)));
  if ((word >> 30) == 1) z = -z;
  vec3 normal = normalize(vec3(nc, z));
  TraceAndShade(Ray(gbuf.xyz, reflect(ray.direction, normal)), REFL_NEAR, REFL_FAR, REFL_STEPS);
  outColor0.xyz *= specularColor_roughness.xyz;
  outColor0.w = specularColor_roughness.w;
#endif
}
