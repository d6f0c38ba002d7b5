// Terrain patches: dirt, grass and rock repeated over the ground and blended by the information
// map (blue rock, green grass, red dirt), lit by the sun's light and ambient colour. TechniqueC
// keeps only the side of a horizontal plane that ClipSide names (reflections).
shared float4x4 ViewProjection;
shared float4 LightDir = {0, 1, 0, 1};
shared float4 LightColor = {0.9, 0.9, 0.9, 1};
float4x4 World;
float4x4 WorldViewProjection;
float4 Ambient = {0.5, 0.5, 0.5, 1};
float ClipPlane = 0;
float ClipSide = 1;
texture DirtLayer { MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap; };
texture GrassLayer { MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap; };
texture RockLayer { MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap; };
texture InfoLayer { MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Clamp; AddressV = Clamp; };

common
%{
// The layers repeat this many times across the map.
const float kRepeats = 48.0;
vec4 Ground(vec2 vTex, vec3 vNormal) {
  // u follows the rows (z) and v the columns (x); the information map lies as the height image
  // does, its first row at the far z edge, texel centres on the vertices.
  vec2 size = vec2(textureSize(InfoLayer, 0));
  vec2 infoUV = (vec2(vTex.y, 1.0 - vTex.x) * (size - 1.0) + 0.5) / size;
  vec3 w = texture(InfoLayer, infoUV).rgb;
  float total = w.r + w.g + w.b;
  // No information map (or an empty texel): plain dirt.
  if (total < 0.004) { w = vec3(1.0, 0.0, 0.0); total = 1.0; }
  vec2 tiled = vec2(vTex.y, vTex.x) * kRepeats;
  vec3 ground = (texture(DirtLayer, tiled).rgb * w.r + texture(GrassLayer, tiled).rgb * w.g +
                 texture(RockLayer, tiled).rgb * w.b) / total;
  vec3 n = normalize(vNormal + vec3(0.0, 1e-5, 0.0));
  vec3 l = LightDir.xyz;
  float lit = dot(l, l) > 0.0 ? max(dot(n, normalize(l)), 0.0) : 1.0;
  return vec4(ground * clamp(Ambient.rgb + LightColor.rgb * lit, 0.0, 1.0), 1.0);
}
%}

vertex TerraVS
%{
out vec2 vTex;
out vec3 vNormal;
out float vHeight;
void main() {
  vec4 world = World * vec4(inPosition.xyz, 1.0);
  gl_Position = WorldViewProjection * vec4(inPosition.xyz, 1.0);
  vNormal = inNormal;
  vHeight = world.y;
  vTex = inTexCoord0;
}
%}

fragment TerraPS
%{
in vec2 vTex;
in vec3 vNormal;
in float vHeight;
void main() { outColor = Ground(vTex, vNormal); }
%}

fragment TerraClipPS
%{
in vec2 vTex;
in vec3 vNormal;
in float vHeight;
void main() {
  if ((vHeight - ClipPlane) * ClipSide < 0.0) discard;
  outColor = Ground(vTex, vNormal);
}
%}

technique Technique0 { pass P0 { VertexShader = TerraVS; PixelShader = TerraPS; CullMode = None; } }
technique TechniqueC { pass P0 { VertexShader = TerraVS; PixelShader = TerraClipPS; CullMode = None; } }
