// Tower blocks on a 70-unit grid, one per cell, each turned and leant at random and covered
// with window cells. Shared by the city and the water scene.

// The blocks reach far below their origin so that a leant block never shows its foot above
// the ground; the material vector keeps the point in the block's own frame for the windows.
float fBuildings(vec3 p, out vec4 m) {
  vec2 cell = pMod(p.xz, vec2(70.0, 70.0));
  vec4 rand = h4(cell);
  pR(p.xz, rand.x * TAU);
  pR(p.xy, rand.w * 2.0 - 1.0);
  m = vec4(p, 2.0);
  rand.z = rand.z * rand.z;
  vec3 sz = mix(vec3(2.0, 8.0, 2.0), vec3(6.0, 40.0, 6.0), vec3(rand.y, rand.z, rand.w));
  sz.y += 20.0;
  p.y += 20.0;
  return fBox(p, sz);
}

uniform float uFlash;
uniform float uBuildingLights;

// Window cells 2 wide and 0.25 high; the threshold also seeds the pattern, so every new
// threshold lights an unrelated set of windows.
Material BuildingMaterial(Hit hit, float hue) {
  vec3 p = hit.materialId.xyz;
  vec3 q = abs(p);
  if (q.x > q.z) p.xz = p.zx;
  vec4 rand = h4(floor(p.xy * vec2(0.5, 4.0)) + uBuildingLights);
  vec3 windowLight = hsv2rgb(hue + 0.35 * rand.x, 0.7 + 0.3 * rand.z,
                             quad(stepNormalized(uBuildingLights, rand.y)) * uFlash);
  return Material(vec3(0.2, 0.2, 0.2), windowLight, 0.0, 0.0, 0.0, 0.0, 0.0);
}
