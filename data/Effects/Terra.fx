// Terrain patches: two ground textures mixed by the blend map's red channel, repeated over
// the patch, with light from above.
shared float4x4 ViewProjection;
float4x4 World;
float4x4 WorldViewProjection;
float4 Diffuse = {1, 1, 1, 1};
float4 Param = {16, 16, 0, 0};
texture DiffuseMap { MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap; };
texture NormalMap { MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap; };
texture EffectMap { MinFilter = Linear; MagFilter = Linear; AddressU = Clamp; AddressV = Clamp; };

vertex TerraVS
%{
out vec2 vTex;
out vec3 vNormal;
void main() {
  gl_Position = WorldViewProjection * vec4(inPosition.xyz, 1.0);
  vNormal = inNormal;
  vTex = inTexCoord0;
}
%}

fragment TerraPS
%{
in vec2 vTex;
in vec3 vNormal;
void main() {
  vec2 tiled = vTex * Param.xy;
  float blend = texture(EffectMap, vTex).r;
  vec4 ground = mix(texture(DiffuseMap, tiled), texture(NormalMap, tiled), blend);
  float light = 0.4 + 0.6 * max(dot(normalize(vNormal + vec3(0.0, 1e-5, 0.0)), vec3(0.0, 1.0, 0.0)), 0.0);
  outColor = vec4(ground.rgb * light, 1.0) * Diffuse;
}
%}

technique Technique0 { pass P0 { VertexShader = TerraVS; PixelShader = TerraPS; } }
technique Technique1 { pass P0 { VertexShader = TerraVS; PixelShader = TerraPS; } }
