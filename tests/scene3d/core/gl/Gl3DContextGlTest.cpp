/*
 * Checks which OpenGL context is current while a scene works, and what that means for its layers'
 * shader programs. A scope makes a context current for its block and brings the earlier one back
 * at the end; a scene uses its view's context if it has one, otherwise a shared offscreen one.
 * Programs are made under such a scope, while removing a layer or destroying the scene has to work
 * with no context current.
 */
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Zr3DBase.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLShaderProgram>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace zr::scene3d;

namespace {

const char* const kVertex = "#version 120\nvoid main() { gl_Position = ftransform(); }\n";
const char* const kFragment = "#version 120\nvoid main() { gl_FragColor = vec4(1.0, 0.5, 0.0, 1.0); }\n";
// Compiles, but has no main: the link fails.
const char* const kNoMain = "#version 120\nvec4 f() { return vec4(0.0); }\n";

class ShaderLayer : public C3DLayer {
public:
    ShaderLayer() : C3DLayer(layer3d::kVoxel) {}
};

// A context and surface standing for a live view's.
struct FakeView {
    FakeView()
    {
        surface.create();
        // Sharing has to be set before create(); it lets programs made in one context be used and
        // deleted in others of the group.
        context.setShareContext(QOpenGLContext::globalShareContext());
        context.create();
    }
    // Declared before the context so that it is destroyed after it.
    QOffscreenSurface surface;
    QOpenGLContext context;
};

class GlScopeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!Probe3DGl())
            GTEST_SKIP() << "no OpenGL on this display";
    }
};

} // namespace

TEST_F(GlScopeTest, ScopesMakeCurrentAndRestore)
{
    ASSERT_TRUE(Is3DGlAvailable());
    ASSERT_EQ(QOpenGLContext::currentContext(), nullptr);
    Zr3DBase scene;
    QOpenGLContext* offscreen = nullptr;
    {
        Gl3DContextScope scope = scene.MakeCurrent();
        ASSERT_TRUE(scope.HasGl());
        offscreen = QOpenGLContext::currentContext();
        EXPECT_EQ(offscreen, scope.Context());
        {
            // Nested on the same context: nothing switches, nothing is undone.
            Gl3DContextScope inner(nullptr);
            EXPECT_TRUE(inner.HasGl());
            EXPECT_EQ(QOpenGLContext::currentContext(), offscreen);
        }
        EXPECT_EQ(QOpenGLContext::currentContext(), offscreen);

        // The view's context wins while the view lives, and the one current
        // before comes back afterwards.
        FakeView view;
        ASSERT_TRUE(view.context.isValid());
        scene.SetViewContext(&view.context, &view.surface);
        {
            Gl3DContextScope viewScope = scene.MakeCurrent();
            EXPECT_TRUE(viewScope.HasGl());
            EXPECT_EQ(QOpenGLContext::currentContext(), &view.context);
        }
        EXPECT_EQ(QOpenGLContext::currentContext(), offscreen);
        // The scene holds pointers into view, which ends with this block, so they have to be
        // cleared first.
        scene.SetViewContext(nullptr, nullptr);
    }
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);

    // The shared offscreen context is made once.
    {
        Gl3DContextScope again = scene.MakeCurrent();
        EXPECT_EQ(again.Context(), offscreen);
    }

    // GL work stays on the UI thread: a worker gets no context.
    bool workerHasGl = true;
    // The flag starts as true, so a false can only have come from the worker. join() makes the
    // read afterwards free of a race.
    std::thread worker([&] { workerHasGl = Gl3DContextScope(&scene).HasGl(); });
    worker.join();
    EXPECT_FALSE(workerHasGl);

    Set3DGlAvailableForTest(false);
    {
        Gl3DContextScope none = scene.MakeCurrent();
        EXPECT_FALSE(none.HasGl());
        EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
    }
    // The override would stay in force after this test, and the following ones would find no GL.
    Set3DGlAvailableForTest(std::nullopt);
}

TEST_F(GlScopeTest, ShaderProgramsLinkOnceAndFailedLinksAreDropped)
{
    Zr3DBase scene;
    auto layer = std::make_unique<ShaderLayer>();
    ShaderLayer* shaded = layer.get();
    scene.AddLayer(std::move(layer));
    Gl3DContextScope scope = scene.MakeCurrent();
    ASSERT_TRUE(scope.HasGl());

    shaded->VertexSource = kNoMain;
    shaded->FragmentSource = kFragment;
    // The vertex source compiles, so it is the link that fails. The failed program must not stay
    // behind, because a later call keeps whatever program it finds.
    EXPECT_FALSE(shaded->InitShaders());
    EXPECT_EQ(shaded->Program(), nullptr);

    // Fixed sources: the next call tries again and links.
    shaded->VertexSource = kVertex;
    EXPECT_TRUE(shaded->InitShaders());
    QOpenGLShaderProgram* program = shaded->Program();
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->isLinked());
    // A second call keeps the program it has.
    shaded->VertexSource = kNoMain;
    // The broken source goes unnoticed because a linked program is kept; new sources take effect
    // only after DeleteShaders.
    EXPECT_TRUE(shaded->InitShaders());
    EXPECT_EQ(shaded->Program(), program);

    shaded->DeleteShaders();
    EXPECT_EQ(shaded->Program(), nullptr);
    shaded->VertexSource = kVertex;
    EXPECT_TRUE(shaded->InitShaders());
}

TEST_F(GlScopeTest, LayersReleaseTheirProgramsInTheirScene)
{
    FakeView view;
    ASSERT_TRUE(view.context.isValid());
    // On the heap so that it can be destroyed while the view and its context still exist.
    auto scene = std::make_unique<Zr3DBase>();
    scene->SetViewContext(&view.context, &view.surface);
    for (const char* name : {"a", "b"}) {
        auto layer = std::make_unique<ShaderLayer>();
        layer->Name = QString::fromLatin1(name);
        layer->VertexSource = kVertex;
        layer->FragmentSource = kFragment;
        {
            Gl3DContextScope scope = scene->MakeCurrent();
            ASSERT_TRUE(layer->InitShaders());
        }
        scene->AddLayer(std::move(layer));
    }
    ASSERT_EQ(QOpenGLContext::currentContext(), nullptr);
    // Nothing is current here, so the scene has to make its own context current to free the
    // program and must leave none behind.
    scene->RemoveLayer(scene->FindLayer(QStringLiteral("a")));
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
    scene.reset();
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
}
