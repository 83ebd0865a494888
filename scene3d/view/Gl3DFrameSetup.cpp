#include "scene3d/view/Gl3DFrameSetup.h"

#include "scene3d/core/Scene3DTypes.h"
#include "scene3d/view/C3DCamera.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace zr::scene3d {

void Setup3DProjection(const C3DCamera& camera, int w, int h)
{
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(camera.FieldOfView, h > 0 ? static_cast<double>(w) / h : 1.0, camera.NearDistance / 3.0f,
                   camera.FarDistance);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void Setup3DLighting(float light)
{
    const GLfloat colour[4] = {light, light, light, 1.0f};
    const GLfloat position[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_AMBIENT, colour);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, colour);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    glEnable(GL_AUTO_NORMAL);
    glEnable(GL_NORMALIZE);
}

void Apply3DCameraTransform(const C3DCamera& camera, const D3DBox& extent)
{
    glTranslatef(camera.PanX, camera.PanY, camera.PanZ);
    glTranslatef(0.0f, 0.0f, -camera.EyeDistance);
    glRotatef(camera.Inclination, 1.0f, 0.0f, 0.0f);
    glRotatef(camera.Declination, 0.0f, 1.0f, 0.0f);
    glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
    glScalef(camera.XScale, camera.YScale, camera.ZScale);
    glScalef(camera.Zoom, camera.Zoom, camera.Zoom);
    glTranslated(-(extent.maxX - extent.minX) / 2, -(extent.maxY - extent.minY) / 2,
                 -(extent.maxZ - extent.minZ) / 2);
}

} // namespace zr::scene3d
