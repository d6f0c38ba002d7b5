// The sky's outer cube: the environment cube map looked up along the view direction.
shared float4x4 ViewProjection;
float4x4 World;
float4x4 WorldViewProjection;
float4 Diffuse = {1, 1, 1, 1};
textureCUBE Environment { MinFilter = Linear; MagFilter = Linear; };

vertex CubeVS
%{
out vec3 vDir;
void main() {
  gl_Position = WorldViewProjection * vec4(inPosition.xyz, 1.0);
  vDir = inPosition.xyz;
}
%}

fragment CubePS
%{
in vec3 vDir;
void main() { outColor = texture(Environment, vDir) * Diffuse; }
%}

technique Technique0 { pass P0 { VertexShader = CubeVS; PixelShader = CubePS; ZWriteEnable = false; CullMode = None; } }
