// Shadow volumes of skinned models: the volume's corners and face normals blended by up to
// four bones of the shared palette and placed by the model's world matrix, then pushed away
// from the light and counted into the stencil as rigid volumes are.
shared float4x4 ViewProjection;
shared float4 LightPos = {0, 2000, 0, 1};
float4x4 World;
float4x4 WorldViewProjection;
float4x4 Bones[30];
float ShadowExtrude = 500;

common
%{
mat4 Bone(float index) { return Bones[min(int(index), 29)]; }
%}

vertex SkinVolumeVS
%{
void main() {
  vec4 p = vec4(inPosition.xyz, 1.0);
  vec4 skinned = vec4(0.0);
  vec3 normal = vec3(0.0);
  for (int i = 0; i < 4; ++i) {
    mat4 b = Bone(inBlendIndices[i]);
    skinned += inBlendWeight[i] * (b * p);
    normal += inBlendWeight[i] * (b * vec4(inNormal, 0.0)).xyz;
  }
  vec4 world = World * vec4(skinned.xyz, 1.0);
  vec3 n = (World * vec4(normal, 0.0)).xyz;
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
