// Lit, textured models: the per-frame values every effect shares, and diffuse texture times
// material colour with a simple light from above.
shared float4x4 View;
shared float4x4 Projection;
shared float4x4 ViewProjection;
shared float4x4 ViewInverse;
shared float4 WorldEyePosition;
shared float Time;
float4x4 World;
float4x4 WorldViewProjection;
float4 Diffuse = {1, 1, 1, 1};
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
  float light = 0.4 + 0.6 * max(dot(normalize(vNormal + vec3(0.0, 1e-5, 0.0)), vec3(0.0, 1.0, 0.0)), 0.0);
  vec4 c = texture(DiffuseMap, vTex) * Diffuse;
  outColor = vec4(c.rgb * light, c.a);
}
%}

fragment FlatPS
%{
in vec2 vTex;
in vec3 vNormal;
void main() { outColor = texture(DiffuseMap, vTex) * Diffuse; }
%}

technique Technique0 { pass P0 { VertexShader = LitVS; PixelShader = LitPS; } }
technique Technique1 { pass P0 { VertexShader = LitVS; PixelShader = FlatPS; } }
