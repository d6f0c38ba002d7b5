// The scattering layer of the sky, added on top of the star cube: light of the sun scattered
// towards the eye along each view direction (Rayleigh and Mie terms after Hoffman and
// Preetham) from the constants the sun writes ("atm", "sun_vec", "sun_color").
shared float4x4 ViewProjection;
float4x4 View;
float4x4 Projection;
float4x4 mSkyBox;
float4 atm[11];
float4 sun_vec = {0, 1, 0, 0};
float4 sun_color = {1, 1, 1, 100};
float4 sun_vectan = {0, 1, 0, 0};
textureCUBE Environment { MinFilter = Linear; MagFilter = Linear; };

common
%{
// atm: 0 Rayleigh beta, 1 Mie beta, 2 Rayleigh angular, 3 Mie angular, 4 their sum S,
// 5 S log2(e), 6 1/S, 7 (1 - g^2, 1 + g, 2g, 1), 8 (1, log2(e), 0.5, 0),
// 9 (inscatter, extinction, 2, 0), 10 reflectance.
vec3 Inscatter(vec3 dir, vec3 sunDir, float intensity) {
  float cosTheta = dot(dir, sunDir);
  float s = 2500.0 / max(dir.y, 0.12);
  vec3 extinction = exp2(-atm[5].rgb * s * atm[9].y);
  float phaseR = 1.0 + cosTheta * cosTheta;
  float phaseM = atm[7].x / pow(max(atm[7].y - atm[7].z * cosTheta, 1e-3), 1.5);
  vec3 angular = atm[2].rgb * phaseR + atm[3].rgb * phaseM;
  return angular * atm[6].rgb * (1.0 - extinction) * intensity;
}
%}

vertex SkyVS
%{
out vec3 vDir;
void main() {
  gl_Position = mSkyBox * vec4(inPosition.xyz, 1.0);
  vDir = inPosition.xyz;
}
%}

fragment SkyPS
%{
in vec3 vDir;
void main() {
  vec3 dir = normalize(vDir + vec3(0.0, 1e-5, 0.0));
  // Below the horizon the ground hides the sky: the light there is the horizon's, dimmed.
  float below = clamp(-dir.y * 3.0, 0.0, 1.0);
  dir.y = max(dir.y, 0.0);
  float intensity = atm[9].x * sun_color.a * 0.4 * (1.0 - 0.75 * below);
  // The disc's colour tints the scattered light only half way: a noon sky stays blue.
  vec3 tint = mix(vec3(1.0), sun_color.rgb, 0.5);
  vec3 c = Inscatter(dir, normalize(sun_vec.xyz + vec3(0.0, 1e-5, 0.0)), intensity) * tint * 1.25;
  outColor = vec4(min(c, vec3(1.0)), 1.0);
}
%}

technique Technique0
{
  pass P0
  {
    VertexShader = SkyVS; PixelShader = SkyPS;
    ZEnable = false; ZWriteEnable = false; CullMode = None; AlphaBlendEnable = true;
  }
}
