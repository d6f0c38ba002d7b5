// Shiny bumped surfaces: the environment cube reflected about the normal map's normal, the
// base colour lit by the sun.
shared float4x4 ViewProjection;
shared float4 WorldEyePosition;
shared float4 LightPos = {0, 2000, 0, 1};
shared float4 LightColor = {0.9, 0.9, 0.9, 1};
shared float4 Ambient = {0.5, 0.5, 0.5, 0};
float4x4 World;
float4x4 WorldViewProjection;
float4 Diffuse = {1, 1, 1, 1};
float Power = 0.5;
texture DiffuseMap { MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; };
texture NormalMap { MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; };
textureCUBE Environment { MinFilter = Linear; MagFilter = Linear; };

vertex BumpVS
%{
out vec2 vTex;
out vec3 vNormal;
out vec3 vTangent;
out vec3 vBinormal;
out vec3 vView;
void main() {
  vec4 world = World * vec4(inPosition.xyz, 1.0);
  gl_Position = WorldViewProjection * vec4(inPosition.xyz, 1.0);
  vTex = inTexCoord0;
  vNormal = (World * vec4(inNormal, 0.0)).xyz;
  vTangent = (World * vec4(inTangent, 0.0)).xyz;
  vBinormal = (World * vec4(inBinormal, 0.0)).xyz;
  vView = world.xyz - WorldEyePosition.xyz;
}
%}

fragment BumpPS
%{
in vec2 vTex;
in vec3 vNormal;
in vec3 vTangent;
in vec3 vBinormal;
in vec3 vView;
void main() {
  vec3 b = texture(NormalMap, vTex).xyz * 2.0 - 1.0;
  vec3 n = normalize(b.x * vTangent + b.y * vBinormal + b.z * vNormal + vec3(0.0, 1e-5, 0.0));
  vec3 r = reflect(normalize(vView + vec3(0.0, 0.0, 1e-5)), n);
  vec4 base = texture(DiffuseMap, vTex) * Diffuse;
  float d = max(dot(n, normalize(LightPos.xyz + vec3(0.0, 1e-5, 0.0))), 0.0);
  base.rgb *= min(Ambient.rgb + LightColor.rgb * d, vec3(1.0));
  outColor = vec4(mix(base.rgb, texture(Environment, r).rgb, clamp(Power, 0.0, 1.0)), base.a);
}
%}

technique Technique0 { pass P0 { VertexShader = BumpVS; PixelShader = BumpPS; } }
technique Technique0x2 { pass P0 { VertexShader = BumpVS; PixelShader = BumpPS; } }
technique Technique1 { pass P0 { VertexShader = BumpVS; PixelShader = BumpPS; } }
technique Technique1x2 { pass P0 { VertexShader = BumpVS; PixelShader = BumpPS; } }
