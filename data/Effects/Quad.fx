// Camera-facing quads from the sprite ring (HUD bars, blob shadows, beams, effect sprites):
// texture times the "Diffuse" colour, blended.
shared float4x4 ViewProjection;
float4x4 World;
float4x4 WorldViewProjection;
float4x4 Effect;
float4 Diffuse = {1, 1, 1, 1};
float Scale = 1;
texture DiffuseMap { MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Clamp; AddressV = Clamp; };

vertex QuadVS
%{
out vec2 vTex;
out vec4 vColor;
void main() {
  gl_Position = WorldViewProjection * vec4(inPosition.xyz, 1.0);
  vTex = inTexCoord0;
  vColor = inColor0;
}
%}

fragment QuadPS
%{
in vec2 vTex;
in vec4 vColor;
void main() { outColor = texture(DiffuseMap, vTex) * Diffuse; }
%}

fragment ShadowPS
%{
in vec2 vTex;
in vec4 vColor;
void main() { outColor = vec4(0.0, 0.0, 0.0, texture(DiffuseMap, vTex).a * Diffuse.a); }
%}

technique TechniqueHUD
{
  pass P0
  {
    VertexShader = QuadVS; PixelShader = QuadPS;
    AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    CullMode = None; ZWriteEnable = false;
  }
}

technique Technique0
{
  pass P0
  {
    VertexShader = QuadVS; PixelShader = ShadowPS;
    AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    CullMode = None; ZWriteEnable = false; DepthBias = -0.0002;
  }
}

technique Technique1
{
  pass P0
  {
    VertexShader = QuadVS; PixelShader = QuadPS;
    AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = One;
    CullMode = None; ZWriteEnable = false;
  }
}
