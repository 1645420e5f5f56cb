// G-buffer pass: colour with hit distance, position with packed normal, reflection tint with
// blur. The normal is packed into the bits of one float (15 bits each for x and y, the sign of
// z in bit 30), so attachment 1 must only ever be read with texelFetch.
layout(location = 1) out vec4 outColor1;
layout(location = 2) out vec4 outColor2;
void main() {
  LightData data = TraceAndShade(ScreenRay(), EPSILON, FAR, STEPS);
  ivec2 xy = ivec2(data.hit.normal.xy * 16383.5 + 16383.5) & 32767;
  int z = sign(data.hit.normal.z) < 0.0 ? 1 << 30 : 0;
  outColor1 = vec4(data.hit.point, intBitsToFloat(z | xy.y << 15 | xy.x));
  Material m = data.material;
  outColor2 = vec4(mix(vec3(1.0), m.albedo, m.metallicity) * m.reflectivity, m.blur);
}
