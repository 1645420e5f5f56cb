void main(){
  vec2 g=gl_FragCoord.xy/uResolution;
  float z0=texture(uImages[0],g).w;
  c=vec4(f(z0,d(z0),g,vec2(0.0,1.0)/uResolution),z0);
}
