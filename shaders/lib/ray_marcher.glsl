// Ray marcher and shading: over-relaxed sphere tracing of the scene's fField with a pixel
// footprint stop, then fog, normal, material, ambient occlusion and the scene's Lighting.
// The scene fragments supply fField, FogRemap, FogColor, Normal, GetMaterial and Lighting.

// Marches from near until the field falls within one pixel's footprint, the steps run out,
// or t passes far. normal is left zero; a miss returns far with everything else zero.
Hit Trace(Ray ray, float near, float far, int steps) {
  // Height of one pixel at distance 1 along the view direction.
  float pixelRadius = uFrustum[2].y / uResolution.y * 2.0;
  float fudge = 1.6;
  float t = near;
  float previousRadius = 0.0;
  float stepLength = 0.0;
  vec4 materialId = vec4(0.0);
  for (int i = 0; i < steps; ++i) {
    // The surface is thickened by the footprint at t, so distant surfaces stop the march early.
    float signedRadius = fField(ray.origin + ray.direction * t, materialId) - t * pixelRadius;
    float radius = abs(signedRadius);
    // The unbounding spheres of the previous and the current point do not overlap: the
    // over-relaxed step may have jumped a surface. Step back to 0.4 of it and stop
    // over-relaxing for the rest of this ray.
    bool sorFail = fudge > 1.0 && radius + previousRadius < stepLength;
    if (sorFail) {
      stepLength -= fudge * stepLength;
      fudge = 1.0;
    } else {
      stepLength = signedRadius * fudge;
    }
    previousRadius = radius;
    if ((!sorFail && radius < t * pixelRadius) || t > far) break;
    t += stepLength;
  }
  if (t <= far) return Hit(t, ray.origin + ray.direction * t, vec3(0.0), materialId);
  return Hit(far, vec3(0.0), vec3(0.0), vec4(0.0));
}

const int AO_TAPS = 5;
const float AO_DISTANCES[AO_TAPS] = float[AO_TAPS](0.05, 0.2, 0.5, 1.5, 3.0);
const float AO_WEIGHTS[AO_TAPS] = float[AO_TAPS](1.0, 0.5, 0.3, 0.2, 0.1);

// Traces the ray and writes its fogged, lit colour with the hit distance to outColor0.
// Fully fogged samples (every miss of a camera ray) skip all shading.
LightData TraceAndShade(Ray ray, float near, float far, int steps) {
  Hit hit = Trace(ray, near, far, steps);
  float fog = sat(FogRemap(sat(hit.totalDistance / FAR)));
  outColor0 = vec4(FogColor(ray, fog), hit.totalDistance);
  if (fog == 1.0) return LightData(ray, hit, Material(vec3(0.0), vec3(0.0), 0.0, 0.0, 0.0, 0.0, 0.0));
  hit.normal = Normal(hit);
  Material material = GetMaterial(hit);
  float ao = 1.0;
#ifdef AO_WEIGHT
  // Each tap compares the field a little way out along the normal with that distance:
  // open space gives 1, nearby geometry less.
  for (int i = 0; i < AO_TAPS; ++i) {
    float d = AO_DISTANCES[i] * AO_RADIUS;
    float tap = sat(fField(hit.point + hit.normal * d) / d);
    ao *= mix(1.0, tap, AO_WEIGHTS[i] * AO_WEIGHT);
  }
#endif
  LightData data = LightData(ray, hit, material);
  outColor0 = mix(vec4(ao * Lighting(data) + material.additive, hit.totalDistance), outColor0, fog);
  return data;
}
