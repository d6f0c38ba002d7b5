// See-through geometry (debug bounds and glassy models): texture times material and model
// colour, half blended.
shared float4x4 ViewProjection;
float4x4 World;
float4x4 WorldViewProjection;
float4 Diffuse = {1, 1, 1, 0.5};
float4 ModelColor = {1, 1, 1, 1};
texture DiffuseMap { MinFilter = Linear; MagFilter = Linear; };

vertex TransVS
%{
out vec2 vTex;
void main() {
  gl_Position = WorldViewProjection * vec4(inPosition.xyz, 1.0);
  vTex = inTexCoord0;
}
%}

fragment TransPS
%{
in vec2 vTex;
void main() { outColor = texture(DiffuseMap, vTex) * Diffuse * ModelColor; }
%}

technique Technique0
{
  pass P0
  {
    VertexShader = TransVS; PixelShader = TransPS;
    AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; ZWriteEnable = false;
  }
}
technique Technique1
{
  pass P0
  {
    VertexShader = TransVS; PixelShader = TransPS;
    AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; ZWriteEnable = false;
  }
}
