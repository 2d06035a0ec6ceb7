// SPDX-License-Identifier: MIT
#include "platform/vectormap/vectorextrusionnode.h"

#include "platform/vectormap/logging.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <algorithm>
#include <cmath>
#include <cstddef>

namespace qvn::vectormap {

namespace {

// Draws a triangle mesh with premultiplied vertex colours through OpenGL calls inside the scene
// graph's own frame. setMesh only stores the mesh on the CPU and marks it for upload; prepare then
// copies the matrix, and render does the GL work: it builds the program and buffers on first use,
// uploads a pending mesh, sets the whole pipeline state and draws. The GL names are tied to the
// context recorded with them. When that context changes the names are dropped, and the CPU copy of
// the mesh lets the next render rebuild everything.
constexpr GLuint kPositionAttribute = 0;
constexpr GLuint kColourAttribute = 1;

const char *const kVertexShader = R"(
attribute highp vec2 position;
attribute lowp vec4 colour;
uniform highp mat4 matrix;
uniform lowp float opacity;
varying lowp vec4 shade;
void main()
{
    shade = colour * opacity;
    gl_Position = matrix * vec4(position, 0.0, 1.0);
}
)";

const char *const kFragmentShader = R"(
varying lowp vec4 shade;
void main()
{
    gl_FragColor = shade;
}
)";

// Returns 0 on failure after logging the reason. ensureResources counts on that 0 to skip linking.
GLuint compile(QOpenGLFunctions &gl, GLenum stage, bool es, const char *body)
{
    // Desktop GLSL 1.10 knows no precision qualifiers; ES needs a default for floats.
    const QByteArray source
        = QByteArray(es ? "precision mediump float;\n" : "#define lowp\n#define mediump\n#define highp\n")
        + body;
    const GLuint shader = gl.glCreateShader(stage);
    const char *text = source.constData();
    // With no length array GL reads up to the terminating zero, which QByteArray keeps after its
    // data.
    gl.glShaderSource(shader, 1, &text, nullptr);
    gl.glCompileShader(shader);
    GLint ok = 0;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        gl.glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        qCWarning(lcVectorMap) << "vector map: an extrusion shader does not compile:" << log;
        gl.glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

VectorExtrusionNode::~VectorExtrusionNode()
{
    releaseResources();
}

// Makes no GL call, so it needs no current context; the upload waits for the next render. An empty
// mesh is valid: render then returns before it touches the buffers.
void VectorExtrusionNode::setMesh(
    std::vector<QSGGeometry::ColoredPoint2D> vertices, std::vector<std::uint32_t> indices, const QRectF &rect)
{
    m_vertices = std::move(vertices);
    m_indices = std::move(indices);
    m_rect = rect;
    m_uploadPending = true;
    markDirty(QSGNode::DirtyMaterial);
}

// Must name each state group that render or clearDepthUnderRect alters, so the renderer can set
// its own again afterwards. A new kind of state touched there needs its flag here.
QSGRenderNode::StateFlags VectorExtrusionNode::changedStates() const
{
    return DepthState | StencilState | ScissorState | BlendState | CullState | ColorState;
}

// These are promises to the renderer: nothing is drawn outside rect(), so the rectangle given to
// setMesh has to enclose every vertex, and depths follow the scene's.
QSGRenderNode::RenderingFlags VectorExtrusionNode::flags() const
{
    return BoundedRectRendering | DepthAwareRendering;
}

void VectorExtrusionNode::prepare()
{
    // Qt 6.4 hands render() a matrix() that points at memory already gone; the one it gives
    // prepare() is sound.
    m_matrix = *matrix();
}

void VectorExtrusionNode::releaseResources()
{
    // Names belong to the context that made them: deleted while it is current (the scene graph
    // keeps it current while it destroys nodes), else they go with that context.
    auto *context = QOpenGLContext::currentContext();
    // Under another context the same numbers could name somebody else's objects, so then the
    // members are only reset. Names that are still 0 are ignored by the delete calls.
    if (context && context == m_context) {
        QOpenGLFunctions *gl = context->functions();
        gl->glDeleteProgram(m_program);
        const GLuint buffers[] = { m_vertexBuffer, m_indexBuffer };
        gl->glDeleteBuffers(2, buffers);
    }
    m_context = nullptr;
    m_program = m_vertexBuffer = m_indexBuffer = 0;
    m_indexCount = 0;
    // The CPU copy survives, so a later render can fill new buffers without another setMesh.
    m_uploadPending = !m_indices.empty();
}

// Builds once and returns true at once afterwards. A failure is remembered in m_failed, so the
// build is not tried and logged again on each frame.
bool VectorExtrusionNode::ensureResources(QOpenGLFunctions &gl, bool es)
{
    if (m_program)
        return true;
    if (m_failed)
        return false;
    QOpenGLContext *context = QOpenGLContext::currentContext();
    // Indices are 32-bit; ES 3 has them built in, ES 2 only through this extension.
    if (es && context->format().majorVersion() < 3 && !context->hasExtension("GL_OES_element_index_uint")) {
        qCWarning(lcVectorMap)
            << "vector map: OpenGL ES 2 without 32-bit indices; extruded blocks are not drawn";
        m_failed = true;
        return false;
    }
    const GLuint vertex = compile(gl, GL_VERTEX_SHADER, es, kVertexShader);
    const GLuint fragment = compile(gl, GL_FRAGMENT_SHADER, es, kFragmentShader);
    GLint linked = 0;
    const GLuint program = gl.glCreateProgram();
    // If either shader failed, linked stays 0 and the shared failure path below cleans up.
    if (vertex && fragment) {
        gl.glAttachShader(program, vertex);
        gl.glAttachShader(program, fragment);
        // Locations take effect only at link time, so they are bound before glLinkProgram.
        gl.glBindAttribLocation(program, kPositionAttribute, "position");
        gl.glBindAttribLocation(program, kColourAttribute, "colour");
        gl.glLinkProgram(program);
        gl.glGetProgramiv(program, GL_LINK_STATUS, &linked);
    }
    // An attached shader lives on until its program is deleted, and deleting 0 does nothing, so
    // this suits success and failure alike.
    gl.glDeleteShader(vertex);
    gl.glDeleteShader(fragment);
    if (!linked) {
        qCWarning(lcVectorMap)
            << "vector map: the extrusion shaders do not link; extruded blocks are not drawn";
        gl.glDeleteProgram(program);
        m_failed = true;
        return false;
    }
    m_program = program;
    m_matrixLocation = gl.glGetUniformLocation(program, "matrix");
    m_opacityLocation = gl.glGetUniformLocation(program, "opacity");
    GLuint buffers[2] = {};
    gl.glGenBuffers(2, buffers);
    m_vertexBuffer = buffers[0];
    m_indexBuffer = buffers[1];
    m_context = context;
    // The new buffers are empty, even if this mesh was already uploaded under an earlier context.
    m_uploadPending = true;
    return true;
}

void VectorExtrusionNode::upload(QOpenGLFunctions &gl)
{
    gl.glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    // Reallocates the whole store, so a mesh may grow or shrink freely between uploads.
    gl.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_vertices.size() * sizeof(QSGGeometry::ColoredPoint2D)),
        m_vertices.data(), GL_STREAM_DRAW);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m_indices.size() * sizeof(std::uint32_t)),
        m_indices.data(), GL_STREAM_DRAW);
    m_indexCount = int(m_indices.size());
    m_uploadPending = false;
}

// Resets depth to the far value where the faces will land, so that what earlier drawing left there
// cannot reject them. Changes the scissor, so render calls it before setting its own.
void VectorExtrusionNode::clearDepthUnderRect(
    QOpenGLFunctions &gl, const QMatrix4x4 &toClip, const RenderState &state)
{
    // The node's rectangle in framebuffer pixels (bottom-left origin, as the viewport).
    GLint viewport[4] = {};
    gl.glGetIntegerv(GL_VIEWPORT, viewport);
    double left = INFINITY, right = -INFINITY, bottom = INFINITY, top = -INFINITY;
    // The matrix may flip or turn the rectangle, so all four corners go into the bounding box.
    // With a viewport 800 wide starting at 0, x from -0.5 to 0.5 gives pixels 200 to 600.
    for (const QPointF &corner :
        { m_rect.topLeft(), m_rect.topRight(), m_rect.bottomLeft(), m_rect.bottomRight() }) {
        const QPointF ndc = toClip.map(corner);
        const double x = viewport[0] + (ndc.x() + 1) / 2 * viewport[2];
        const double y = viewport[1] + (ndc.y() + 1) / 2 * viewport[3];
        left = std::min(left, x);
        right = std::max(right, x);
        bottom = std::min(bottom, y);
        top = std::max(top, y);
    }
    // QRect takes its second corner as inclusive, hence the -1: edges 200 and 600 give columns 200
    // to 599, a width of 400.
    QRect pixels(QPoint(int(std::floor(left)), int(std::floor(bottom))),
        QPoint(int(std::ceil(right)) - 1, int(std::ceil(top)) - 1));
    if (state.scissorEnabled())
        pixels &= state.scissorRect();
    if (pixels.isEmpty())
        return;
    gl.glEnable(GL_SCISSOR_TEST);
    gl.glScissor(pixels.x(), pixels.y(), pixels.width(), pixels.height());
    // glClear obeys the depth mask; with writes off it would leave the depth as it was.
    gl.glDepthMask(GL_TRUE);
    gl.glClearDepthf(1.0f);
    gl.glClear(GL_DEPTH_BUFFER_BIT);
}

void VectorExtrusionNode::render(const RenderState *state)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!context || m_indices.empty())
        return;
    if (m_context && m_context != context)
        releaseResources(); // a new context: the old names went with the old one
    QOpenGLFunctions &gl = *context->functions();
    if (!ensureResources(gl, context->isOpenGLES()))
        return;
    if (m_uploadPending)
        upload(gl);

    const QMatrix4x4 toClip = *state->projectionMatrix() * m_matrix;
    if (!m_rendererUsesDepth)
        clearDepthUnderRect(gl, toClip, *state);
    if (state->scissorEnabled()) {
        const QRect r = state->scissorRect();
        gl.glEnable(GL_SCISSOR_TEST);
        gl.glScissor(r.x(), r.y(), r.width(), r.height());
    } else {
        gl.glDisable(GL_SCISSOR_TEST);
    }
    // Keeps the drawing inside the clip that the scene graph has marked in the stencil buffer,
    // without altering the marks.
    if (state->stencilEnabled()) {
        gl.glEnable(GL_STENCIL_TEST);
        gl.glStencilFunc(GL_EQUAL, state->stencilValue(), 0xff);
        gl.glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    } else {
        gl.glDisable(GL_STENCIL_TEST);
    }
    // The first face to reach a sample wins it; later ones, at the same depth, fail.
    gl.glEnable(GL_DEPTH_TEST);
    gl.glDepthFunc(GL_LESS);
    gl.glDepthMask(GL_TRUE);
    gl.glEnable(GL_BLEND);
    gl.glBlendEquation(GL_FUNC_ADD);
    // The factors for premultiplied colour: a red of 0.2 with alpha 0.25 over a red of 1 gives 0.2
    // + 0.75 = 0.95.
    gl.glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.glDisable(GL_CULL_FACE);

    gl.glUseProgram(m_program);
    gl.glUniformMatrix4fv(m_matrixLocation, 1, GL_FALSE, toClip.constData());
    // Opacity of the items above times the layer's own: 0.5 and 0.8 draw at 0.4.
    gl.glUniform1f(m_opacityLocation, float(std::clamp(inheritedOpacity() * m_layerOpacity, 0.0, 1.0)));
    gl.glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    constexpr auto stride = GLsizei(sizeof(QSGGeometry::ColoredPoint2D));
    // The pointer arguments are byte offsets into the bound array buffer, so the binding has to
    // come first. Colour bytes are normalised, 255 becoming 1.0.
    gl.glVertexAttribPointer(kPositionAttribute, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    gl.glVertexAttribPointer(kColourAttribute, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
        reinterpret_cast<const void *>(offsetof(QSGGeometry::ColoredPoint2D, r)));
    gl.glEnableVertexAttribArray(kPositionAttribute);
    gl.glEnableVertexAttribArray(kColourAttribute);
    gl.glDrawElements(GL_TRIANGLES, m_indexCount, GL_UNSIGNED_INT, nullptr);
    // Attribute arrays, buffer bindings and the program have no flag in changedStates, so they are
    // reset here by hand.
    gl.glDisableVertexAttribArray(kPositionAttribute);
    gl.glDisableVertexAttribArray(kColourAttribute);
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    gl.glUseProgram(0);
}

} // namespace qvn::vectormap
