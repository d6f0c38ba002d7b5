// Marks laid on the ground (scorch marks, craters): blended over the terrain, pulled toward
// the eye so they do not fight with it.
shared float4x4 ViewProjection;
float4x4 World;
float4x4 WorldViewProjection;
float4 Diffuse = {1, 1, 1, 1};
texture DiffuseMap { MinFilter = Linear; MagFilter = Linear; AddressU = Clamp; AddressV = Clamp; };

vertex DecalVS
%{
out vec2 vTex;
void main() {
  gl_Position = WorldViewProjection * vec4(inPosition.xyz, 1.0);
  vTex = inTexCoord0;
}
%}

fragment DecalPS
%{
in vec2 vTex;
void main() { outColor = texture(DiffuseMap, vTex) * Diffuse; }
%}

technique Technique0
{
  pass P0
  {
    VertexShader = DecalVS; PixelShader = DecalPS;
    AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    ZWriteEnable = false; DepthBias = -0.0001; SlopeScaleDepthBias = -1.0;
  }
}

// Items of a stage-1 method are drawn with the stage-1 technique.
technique Technique1
{
  pass P0
  {
    VertexShader = DecalVS; PixelShader = DecalPS;
    AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    ZWriteEnable = false; DepthBias = -0.0001; SlopeScaleDepthBias = -1.0;
  }
}
