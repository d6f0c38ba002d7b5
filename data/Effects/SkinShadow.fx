// Shadow volumes of skinned models: the volume's points blended by up to four bones of the
// shared palette, then counted into the stencil as rigid volumes are.
shared float4x4 ViewProjection;
float4x4 World;
float4x4 WorldViewProjection;
float4x4 Bones[30];

vertex SkinVolumeVS
%{
void main() {
  vec4 p = vec4(inPosition.xyz, 1.0);
  vec4 skinned = vec4(0.0);
  for (int i = 0; i < 4; ++i) skinned += inBlendWeight[i] * (Bones[int(inBlendIndices[i])] * p);
  gl_Position = ViewProjection * vec4(skinned.xyz, 1.0);
}
%}

fragment VolumePS
%{
void main() { outColor = vec4(0.0); }
%}

technique Technique0
{
  pass P0
  {
    VertexShader = SkinVolumeVS; PixelShader = VolumePS;
    ColorWriteEnable = 0; ZWriteEnable = false; ZFunc = Less; CullMode = None;
    StencilEnable = true; TwoSidedStencilMode = true;
    StencilFunc = Always; StencilZFail = Keep; StencilFail = Keep; StencilPass = Incr;
    CCW_StencilFunc = Always; CCW_StencilZFail = Keep; CCW_StencilFail = Keep; CCW_StencilPass = Decr;
  }
}
technique Skin
{
  pass P0
  {
    VertexShader = SkinVolumeVS; PixelShader = VolumePS;
    ColorWriteEnable = 0; ZWriteEnable = false; ZFunc = Less; CullMode = None;
    StencilEnable = true; TwoSidedStencilMode = true;
    StencilFunc = Always; StencilPass = Incr; CCW_StencilFunc = Always; CCW_StencilPass = Decr;
  }
}
