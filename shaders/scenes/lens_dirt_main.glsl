// The lens-dirt texture: 1000 soft coloured discs, hexagons and rings, added up over a faint
// noise veil, with a small tint. The pattern is fixed by the hash; nothing is random at run time.
void main() {
  // Centred coordinates in units of half the screen height.
  vec2 b = (2.0 * gl_FragCoord.xy - uResolution) / uResolution.y;
  float v = 0.7 * perlin(16.0 * b + snoise(8.0 * b), 8, 2.0, 0.5) +
            0.35 * perlin(16.0 * b + snoise(16.0 * b), 8, 2.0, 0.5);
  vec3 a = vec3(0.0);
  for (int i = 0; i < 1000; i++) {
    float fi = float(i);
    float r = 0.05 + 0.1 * cub(h1(fi * 2.2 - 1000.0) + 0.2);
    vec2 q = b - (4.0 * h2(fi * 0.8 + 2000.0) - 2.0);
    // d is positive inside the shape.
    float d;
    if (h1(fi * 0.22 + 1500.0) > 0.8) {
      pR(q, h1(fi));
      d = -fHexagon(q, r);
    } else {
      d = r - length(q);
    }
    if (h1(fi * 0.12 + 40.0) > 0.75) d = 2.0 * (0.1 * r - abs(d));
    vec4 cl = h4(fi);
    float coverage = sat(d * (30.0 + 30.0 * h1(fi * PI - 2000.0)));
    // Larger shapes are dimmer.
    a += coverage * hsv2rgb(vec3(fract(cub(0.8 * cl.x) + 0.1), 0.6 * cl.y * cl.z, cub(cl.w) / (0.5 + 80.0 * r)));
  }
  float veil = sqr(sqr(sqr(v)));
  outColor0 = vec4(a.r + veil + 0.02 * (0.5 - 0.5 * a.r), a.g + veil + 0.01 * (0.5 - 0.5 * a.g),
                   a.b + veil + 0.05 * (0.5 - 0.5 * a.g) + 0.01 * (0.5 - 0.5 * a.r), 1.0 + veil);
}
