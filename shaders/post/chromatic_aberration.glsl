#version 410
uniform sampler2D uImages[1];
uniform vec2 uResolution;
out vec4 outColor;
uniform float uChromaticAberrationRadius=0.1;
const float ChromaticAberration=1.0;
const int ChromaticAberrationSteps=50;
const float ChromaticAberrationShape=0.125;
// Spectral weight of a sample along the line: red nearest the pixel, blue farthest.
vec3 AberrationColor(float t){
  float q=3.0*t-1.5;
  return clamp(vec3(-q,1.0-abs(q),q),0.0,1.0);
}
// Spectrally weighted average of the samples from the pixel toward the screen centre. The
// weight sum starts at 0.001 so that a channel no sample weighs cannot divide by zero.
vec3 ChromAb(vec2 uv,vec2 dir){
  vec3 chroma=vec3(0.0);
  vec3 w=vec3(0.001);
  for(int j=1;j<=ChromaticAberrationSteps;j++){
    float t=float(j)/float(ChromaticAberrationSteps);
    float distance=t*uChromaticAberrationRadius*0.125;
    vec3 s=AberrationColor(t);
    w+=s;
    chroma+=texture(uImages[0],uv-dir*distance).rgb*s;
  }
  return chroma/w;
}
void main(){
  vec2 uv=gl_FragCoord.xy/uResolution;
  vec2 clipUv=uv*2.0-1.0;
  vec4 own=texture(uImages[0],uv);
  vec2 dir=clipUv*pow(dot(clipUv,clipUv),ChromaticAberrationShape);
  outColor=vec4(mix(own.rgb,ChromAb(uv,dir),ChromaticAberration),own.a);
}
