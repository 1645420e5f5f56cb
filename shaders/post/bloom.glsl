#version 410
out vec4 g;
uniform vec2 uResolution;
uniform sampler2D uImages[8];
uniform float uBloom=0.2;
uniform float uLensDirt=0.3;
void main(){
  // One coordinate for every input: the linear filter upsamples the smaller bloom levels.
  vec2 h=gl_FragCoord.xy/uResolution;
  vec4 s=texture(uImages[0],h);
  vec3 l1=texture(uImages[1],h).rgb;
  vec3 l2=texture(uImages[2],h).rgb*.6;
  vec3 l3=texture(uImages[3],h).rgb*.3;
  vec3 l4=texture(uImages[4],h).rgb;
  vec3 l5=texture(uImages[5],h).rgb;
  vec3 l6=texture(uImages[6],h).rgb;
  s.rgb=mix(s.rgb,(l1*.5+l2*.6+l3*.6+l4*.45+l5*.35+l6*.23)/2.2,uBloom);
  // The dirt texture is unbounded; clamping the factor keeps the mix between the two colours.
  vec3 dirt=clamp(texture(uImages[7],h).rgb*uLensDirt,0.0,1.0);
  s.rgb=mix(s.rgb,(l1+l2*.8+l3*.6+l4*.45+l5*.35+l6*.23)/3.2,dirt);
  g=s;
}
