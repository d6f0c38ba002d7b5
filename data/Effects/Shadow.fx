// Shadow volumes of rigid models: corners of faces turned away from the light are pushed away
// from it, opening the edge quads into the volume's sides; both faces are counted into the
// stencil in one pass (two-sided stencil), no colour and no depth written.
shared float4x4 ViewProjection;
shared float4 LightPos = {0, 2000, 0, 1};
float4x4 World;
float4x4 WorldViewProjection;
float ShadowExtrude = 500;

vertex VolumeVS
%{
void main() {
  vec4 world = World * vec4(inPosition.xyz, 1.0);
  vec3 n = (World * vec4(inNormal, 0.0)).xyz;
  vec3 toLight = LightPos.xyz - world.xyz;
  if (dot(n, toLight) < 0.0) world.xyz -= normalize(toLight) * ShadowExtrude;
  gl_Position = ViewProjection * world;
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
    VertexShader = VolumeVS; PixelShader = VolumePS;
    ColorWriteEnable = 0; ZWriteEnable = false; ZFunc = Less; CullMode = None;
    StencilEnable = true; TwoSidedStencilMode = true;
    StencilFunc = Always; StencilZFail = Keep; StencilFail = Keep; StencilPass = Incr;
    CCW_StencilFunc = Always; CCW_StencilZFail = Keep; CCW_StencilFail = Keep; CCW_StencilPass = Decr;
  }
}
