uniform float uBlack=0.0;
uniform float uWhite=0.0;
uniform float uSaturation=1.0;
uniform float uLuminance=1.0;
uniform float uGamma=1.0;
uniform float uGlitchAmountA=0.0;
// Rational fit of the filmic tone curve. It passes 1 near 7.24 and tends to 1.03, so clamping
// the input at 1e4 changes no result while keeping x*x from overflowing to inf/inf = NaN for
// extreme (or infinite) highlights.
vec3 ACESFilm(vec3 x){
  const float a=2.51;
  const float b=0.03;
  const float c=2.43;
  const float d=0.59;
  const float e=0.14;
  x=min(x,vec3(1e4));
  return sat((x*(a*x+b))/(x*(c*x+d)+e));
}
// 