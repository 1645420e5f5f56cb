// Reflection composite: the G-buffer colour plus the blurred reflection image, faded with the
// fog in front of the surface. The reduced reflection region is stretched over the screen by
// sampling at the pixel's lower-left corner with linear filtering.
void main() {
  ivec2 uv = ivec2(gl_FragCoord.xy);
  outColor0 = texelFetch(uImages[0], uv, 0);
#ifdef REFL_FACTOR
  outColor0.xyz += texture(uImages[1], (vec2(uv) / uResolution) / float(REFL_FACTOR)).xyz *
                   (1.0 - FogRemap(sat(outColor0.w / FAR)));
#endif
}
