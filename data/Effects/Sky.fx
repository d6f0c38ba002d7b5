// The scattering layer of the sky, added on top of the star cube: light of the sun scattered
// towards the eye along each view direction (Rayleigh and Mie terms after Hoffman and
// Preetham) from the constants the sun writes ("atm", "sun_vec", "sun_color").
// OnePass draws the three layers (stars, scattering, clouds) at once behind the finished
// opaque scene: its depth is the far plane and it is tested, so hidden pixels are never shaded.
// CubeLayer, SkyLayer and CloudsLayer (0 or 1) say which layers are on; without the star layer
// the scattering adds to Background, the frame's clear colour.
shared float4x4 ViewProjection;
shared float Time;
float4x4 View;
float4x4 Projection;
float4x4 mSkyBox;
float4 atm[11];
float4 sun_vec = {0, 1, 0, 0};
float4 sun_color = {1, 1, 1, 100};
float4 sun_vectan = {0, 1, 0, 0};
textureCUBE Environment { MinFilter = Linear; MagFilter = Linear; };
texture tex0 { MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap; };
texture tex1 { MinFilter = Linear; MagFilter = Linear; AddressU = Wrap; AddressV = Wrap; };
float NightFactor = 0;
float CubeLayer = 1;
float SkyLayer = 1;
float CloudsLayer = 1;
float4 Background = {0.5019608, 0.5019608, 0.5019608, 1};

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
vec3 Scattered(vec3 vDir) {
  vec3 dir = normalize(vDir + vec3(0.0, 1e-5, 0.0));
  // Below the horizon the ground hides the sky: the light there is the horizon's, dimmed.
  float below = clamp(-dir.y * 3.0, 0.0, 1.0);
  dir.y = max(dir.y, 0.0);
  float intensity = atm[9].x * sun_color.a * 0.4 * (1.0 - 0.75 * below);
  // The disc's colour tints the scattered light only half way: a noon sky stays blue.
  vec3 tint = mix(vec3(1.0), sun_color.rgb, 0.5);
  vec3 c = Inscatter(dir, normalize(sun_vec.xyz + vec3(0.0, 1e-5, 0.0)), intensity) * tint * 1.25;
  return min(c, vec3(1.0));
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
void main() { outColor = vec4(Scattered(vDir), 1.0); }
%}

vertex OnePassVS
%{
out vec3 vDir;
out vec2 vTex;
out float vHeight;
void main() {
  vec4 p = mSkyBox * vec4(inPosition.xyz, 1.0);
  // On the far plane, behind everything already drawn.
  gl_Position = p.xyww;
  vDir = inPosition.xyz;
  vec3 d = normalize(inPosition.xyz + vec3(0.0, 1e-5, 0.0));
  vTex = d.xz / max(d.y + 0.25, 0.05) * 0.5 + vec2(Time * 0.004, Time * 0.0015);
  vHeight = d.y;
}
%}

fragment OnePassPS
%{
in vec3 vDir;
in vec2 vTex;
in float vHeight;
void main() {
  // The layers as the separate passes blended them: the stars, the scattering added and
  // clamped, the clouds over both by their alpha.
  vec3 c = CubeLayer > 0.5 ? texture(Environment, vDir).rgb * NightFactor : Background.rgb;
  if (SkyLayer > 0.5) c = min(c + Scattered(vDir), vec3(1.0));
  float alpha = 1.0;
  if (CloudsLayer > 0.5) {
    vec4 t = texture(tex0, vTex);
    float day = clamp(sun_color.a / 100.0, 0.0, 1.0);
    vec3 lit = mix(vec3(0.12, 0.12, 0.16), mix(vec3(1.0), sun_color.rgb, 0.35), day);
    vec3 glint = texture(tex1, vTex * 3.0).rgb * (1.0 - day) * 0.15;
    float a = clamp(t.a * smoothstep(0.0, 0.25, vHeight) * (0.35 + 0.5 * day), 0.0, 1.0);
    c = mix(c, min(lit * t.r + glint, vec3(1.0)), a);
    alpha = a * a + (1.0 - a);
  }
  outColor = vec4(c, alpha);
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

technique OnePass
{
  pass P0
  {
    VertexShader = OnePassVS; PixelShader = OnePassPS;
    ZEnable = true; ZFunc = LessEqual; ZWriteEnable = false; CullMode = None; AlphaBlendEnable = false;
    StencilEnable = false;
  }
}
