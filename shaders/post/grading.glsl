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
// The power segment of the sRGB encoding alone: values below about 8.3e-4 encode to 0.
vec3 LinearToSRGB(vec3 c){
  c=max(c,0.0);
  return max(1.055*pow(c,vec3(0.416666667))-0.055,0.0);
}
void main(){
  vec2 uv=gl_FragCoord.xy/uResolution;
  // Band glitch: ten horizontal bands, each shifted right by its own noise value.
  uv.x+=uGlitchAmountA*quad(snoise(uBeats*8.0+floor(uv.y*10.0)*100.0));
  vec3 colour=texture(uImages[0],uv).rgb;
  colour=mix(colour,vec3(0.0),1.0-pow(max(0.0,1.0-uBlack),2.0));
  colour=mix(colour,vec3(1.0),pow(max(0.0,uWhite),2.2));
  // Film grain: darkens about half the pixels by up to 20 %, in a pattern that moves with time.
  float grainAmount=0.8;
  float grainStrength=50.0*grainAmount;
  float x=(uv.x+4.0)*(uv.y+4.0)*(uSeconds+10.0)*10.0;
  float grain=clamp(mod((mod(x,13.0)+1.0)*(mod(x,123.0)+1.0),0.01)-0.005,0.0,1.0)*grainStrength;
  colour*=1.0-grain;
  vec3 hsv=rgb2hsv(colour)*vec3(1.0,uSaturation,uLuminance);
  // Negative channels (possible with saturation above 1) would make pow undefined; they are
  // clamped to 0 right after anyway.
  colour=pow(max(hsv2rgb(hsv),0.0),vec3(uGamma));
  colour=LinearToSRGB(ACESFilm(max(colour,0.0)));
  outColor0=vec4(colour,1.0);
}
