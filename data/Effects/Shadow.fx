// Shadow volumes of rigid models: both faces counted into the stencil in one pass
// (two-sided stencil), no colour and no depth written.
shared float4x4 ViewProjection;
float4x4 World;
float4x4 WorldViewProjection;

vertex VolumeVS
%{
void main() { gl_Position = WorldViewProjection * vec4(inPosition.xyz, 1.0); }
%}

fragment VolumePS
%{
void main() { outColor = vec4(0.0); }
%}

technique Technique0
{
  pass P0
  {
    VertexShader = VolumeVS; PixelShader = VolumePS;
    ColorWriteEnable = 0; ZWriteEnable = false; ZFunc = Less; CullMode = None;
    StencilEnable = true; TwoSidedStencilMode = true;
    StencilFunc = Always; StencilZFail = Keep; StencilFail = Keep; StencilPass = Incr;
    CCW_StencilFunc = Always; CCW_StencilZFail = Keep; CCW_StencilFail = Keep; CCW_StencilPass = Decr;
  }
}
