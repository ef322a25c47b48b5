// The sea's GLSL 1.20 shaders. The vertex shader raises a swell from a few
// travelling waves and works out the surface normal from their slopes; the
// fragment shader colours it from deep blue to turquoise toward the beach,
// with the sun's light, a sky reflection at grazing angles and foam.
#include "shaders.h"

#include "output.h"

namespace {

// The wave vertex shader works in object space. Each of the four sine waves adds height·sin(phase)
// to the height and its derivative height·k·cos(phase)·dir to the slope, so the normal matches the
// displaced surface. shore rises from 0 at z 0.35 to 1 at z 0.95, and calm shrinks the swell to
// 0.15 of its size there. crest is the height over 0.14, clamped; the wave heights add up to at
// most 0.195, so the tallest crests saturate. Its varyings must match the fragment shader's in
// name and type.
const char *kWaveVertex = R"(#version 120
// Object space: the plane is drawn stretched 8 times on x and z, with the
// beach along its +z edge (z = 0.95). wTime grows by 30 every second.
uniform float wTime;

varying vec3 eyeNormal;
varying vec3 eyePosition;
varying float shore;
varying float crest;

// One travelling wave: direction, wavelength and height in world units.
void wave(vec2 p, vec2 dir, float len, float height, float speed, float t,
          inout float h, inout vec2 slope)
{
    float k = 6.2831853 / len;
    float phase = k * (dot(dir, p) - speed * t);
    h += height * sin(phase);
    slope += height * k * cos(phase) * dir;
}

void main()
{
    vec4 p = gl_Vertex;
    vec2 world = p.xz * 8.0;
    float t = wTime / 30.0;

    // Calmer near the beach, so the water meets the sand smoothly.
    shore = clamp((p.z - 0.35) / 0.6, 0.0, 1.0);
    float calm = 1.0 - 0.85 * shore;

    float h = 0.0;
    vec2 slope = vec2(0.0);
    wave(world, normalize(vec2(0.1, 1.0)), 9.0, 0.10, 2.2, t, h, slope);
    wave(world, normalize(vec2(-0.6, 0.8)), 5.3, 0.05, 1.7, t, h, slope);
    wave(world, normalize(vec2(0.7, 0.7)), 3.1, 0.03, 1.3, t, h, slope);
    wave(world, normalize(vec2(-0.2, 1.0)), 1.7, 0.015, 1.0, t, h, slope);
    h *= calm;
    slope *= calm;
    p.y += h;
    crest = clamp(h / 0.14, 0.0, 1.0);

    // Slopes are per world unit; the object's x and z are 8 times smaller,
    // and the normal matrix undoes that stretch.
    vec3 n = vec3(-slope.x * 8.0, 1.0, -slope.y * 8.0);
    eyeNormal = gl_NormalMatrix * n;
    eyePosition = vec3(gl_ModelViewMatrix * p);
    gl_FrontColor = gl_Color;
    gl_Position = gl_ModelViewProjectionMatrix * p;
}
)";

// The light direction formula works for directional (w = 0) and positional (w = 1) lights alike.
// The draw colour's blue scales the water between 0.7 and 1.0 of its colour. Foam fades in over
// the last 0.18 of shore and the top quarter of crest, and its clamped total mixes the colour
// toward white.
const char *kLitFragment = R"(#version 120
varying vec3 eyeNormal;
varying vec3 eyePosition;
varying float shore;
varying float crest;

void main()
{
    vec3 n = normalize(eyeNormal);
    vec3 v = normalize(-eyePosition);
    vec4 lp = gl_LightSource[0].position;
    vec3 l = normalize(lp.xyz - eyePosition * lp.w);

    // The draw colour (blue) sets how strong the sea's own colour is.
    float tint = 0.7 + 0.3 * gl_Color.b;
    vec3 deep = vec3(0.02, 0.22, 0.45) * tint;
    vec3 shallow = vec3(0.08, 0.62, 0.66) * tint;
    vec3 water = mix(deep, shallow, shore * 0.8 + 0.2 * crest);

    float diffuse = max(dot(n, l), 0.0);
    float fresnel = pow(1.0 - max(dot(n, v), 0.0), 3.0);
    vec3 h = normalize(l + v);
    float glint = pow(max(dot(n, h), 0.0), 200.0);
    vec3 sky = vec3(0.62, 0.8, 0.95);

    vec3 colour = water * (0.55 + 0.45 * diffuse) + sky * fresnel * 0.45
                + vec3(1.0) * glint * 0.35;
    float foam = smoothstep(0.82, 1.0, shore) * 0.55 + smoothstep(0.75, 1.0, crest) * 0.3;
    colour = mix(colour, vec3(0.95, 0.98, 1.0), clamp(foam, 0.0, 1.0));
    gl_FragColor = vec4(colour, 1.0);
}
)";

} // namespace

// Both strings begin with #version straight after the raw-string opener, because GLSL needs that
// directive first. writeFile throws if either file cannot be written.
void writeShaders(const std::string &dir) {
  writeFile(dir + "/VWave.glsl", kWaveVertex);
  writeFile(dir + "/FLight.glsl", kLitFragment);
}
