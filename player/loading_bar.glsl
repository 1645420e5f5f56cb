#version 420
uniform vec4 u;
out vec3 o;
void main(){
vec2 t=(2.0*gl_FragCoord.xy-u.yz)/u.z;
vec2 q=abs(t)-vec2(0.99,0.1);
float d=max(q.x,q.y);
float fill=(t.x-(2.0*u.x-1.0)<=0.0&&d+0.01<=0.0)?1.0:0.0;
float outline=abs(d)<=0.003?1.0:0.0;
o=vec3(u.w*(fill+outline));
}
