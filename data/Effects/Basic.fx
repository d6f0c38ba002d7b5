// Lit, textured models: the per-frame values every effect shares, and diffuse texture times
// material colour times the model's colour, lit by the sun's direction, colour and ambient
// (until the sun writes them: a white light from above over a grey ambient).
shared float4x4 View;
shared float4x4 Projection;
shared float4x4 ViewProjection;
shared float4x4 ViewInverse;
shared float4 WorldEyePosition;
shared float Time;
shared float4 LightDir = {0, 1, 0, 1};
shared float4 LightPos = {0, 2000, 0, 1};
shared float4 ViewLightPos = {0, 2000, 0, 1};
shared float4 LightColor = {0.6, 0.6, 0.6, 1};
shared float4 Ambient = {0.4, 0.4, 0.4, 0};
float4x4 World;
float4x4 WorldViewProjection;
float4 Diffuse = {1, 1, 1, 1};
float4 ModelColor = {1, 1, 1, 1};
float Power = 0;
texture DiffuseMap { MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; };

vertex LitVS
%{
out vec2 vTex;
out vec3 vNormal;
void main() {
  gl_Position = WorldViewProjection * vec4(inPosition.xyz, 1.0);
  vNormal = (World * vec4(inNormal, 0.0)).xyz;
  vTex = inTexCoord0;
}
%}

fragment LitPS
%{
in vec2 vTex;
in vec3 vNormal;
void main() {
  vec3 n = normalize(vNormal + vec3(0.0, 1e-5, 0.0));
  vec3 l = normalize(LightDir.xyz + vec3(0.0, 1e-5, 0.0));
  vec3 light = Ambient.rgb + LightColor.rgb * max(dot(n, l), 0.0);
  vec4 c = texture(DiffuseMap, vTex) * Diffuse * ModelColor;
  outColor = vec4(c.rgb * light, c.a);
}
%}

fragment FlatPS
%{
in vec2 vTex;
in vec3 vNormal;
void main() { outColor = texture(DiffuseMap, vTex) * Diffuse * ModelColor; }
%}

technique Technique0 { pass P0 { VertexShader = LitVS; PixelShader = LitPS; } }
technique Technique1 { pass P0 { VertexShader = LitVS; PixelShader = FlatPS; } }
