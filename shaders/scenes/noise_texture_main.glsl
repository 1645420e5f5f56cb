// The tiling noise texture: R is fractal noise with a base period of 8 cells, G is noise of
// base period 4 read through a periodic warp. Every octave's period is a whole number of cells
// across the texture, so both channels continue across its edges.
void main() {
  vec2 uv = gl_FragCoord.xy / uResolution;
  float warp = perlin(uv, 2.0, 15, 2.0, 0.5);
  outColor0 = vec4(perlin(uv, 8.0, 15, 2.0, 0.5), perlin(uv + warp, 4.0, 3, 2.0, 0.5), 0.0, 0.0);
}
