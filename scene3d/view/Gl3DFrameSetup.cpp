/*
 * Sets up fixed-function OpenGL for a 3-D frame and draws the small axis arms. The calls build on
 * each other: the projection step leaves an identity model-view matrix, the lighting step places
 * its light through that matrix, and the camera step then multiplies the scene's transform onto
 * it. The arms need only turn angles, restore the matrix they found, and keep their cones in a
 * display list whose id the caller holds between frames.
 */
#include "scene3d/view/Gl3DFrameSetup.h"

#include "scene3d/core/C3DText.h"
#include "scene3d/core/Scene3DTypes.h"
#include "scene3d/view/C3DCamera.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <QString>

namespace zr::scene3d {

void Setup3DProjection(const C3DCamera& camera, int w, int h)
{
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The near plane sits at a third of NearDistance, so geometry somewhat closer than that
    // distance is not clipped. NearDistance must stay above 0 for a valid perspective.
    gluPerspective(camera.FieldOfView, h > 0 ? static_cast<double>(w) / h : 1.0, camera.NearDistance / 3.0f,
                   camera.FarDistance);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void Setup3DLighting(float light)
{
    const GLfloat colour[4] = {light, light, light, 1.0f};
    // The last component, 1, makes this a point light at a position; 0 would make it directional.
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
    // The scales in Apply3DCameraTransform also stretch normals; without renormalizing, brightness
    // would change with zoom.
    glEnable(GL_NORMALIZE);
}

void Apply3DCameraTransform(const C3DCamera& camera, const D3DBox& extent)
{
    // Vertices meet these calls in reverse order: centred, scaled, turned, then moved away from
    // the eye and panned, so pan is unaffected by zoom or turns.
    glTranslatef(camera.PanX, camera.PanY, camera.PanZ);
    glTranslatef(0.0f, 0.0f, -camera.EyeDistance);
    glRotatef(camera.Inclination, 1.0f, 0.0f, 0.0f);
    glRotatef(camera.Declination, 0.0f, 1.0f, 0.0f);
    // Turns the data's z axis upright: (0, 0, 1) becomes (0, 1, 0).
    glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
    glScalef(camera.XScale, camera.YScale, camera.ZScale);
    glScalef(camera.Zoom, camera.Zoom, camera.Zoom);
    // Only half the size is subtracted because vertices are already relative to the minimum
    // corner: x from 100 to 300 is drawn as 0 to 200 and moves to -100 to 100.
    glTranslated(-(extent.maxX - extent.minX) / 2, -(extent.maxY - extent.minY) / 2,
                 -(extent.maxZ - extent.minZ) / 2);
}

void DrawOrientationArms(double turnX, double turnY, GLUquadric* quadric, unsigned& coneList, const QString& xTitle,
                         const QString& yTitle, const QString& zTitle)
{
    glPushMatrix();
    glRotated(turnX, 1.0, 0.0, 0.0);
    glRotated(turnY, 0.0, 1.0, 0.0);
    glRotated(-90.0, 1.0, 0.0, 0.0);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 1.0f);

    glLineWidth(2.0f);
    glBegin(GL_LINES);
    glColor3f(1.0f, 0.0f, 0.0f);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(0.8f, 0.0f, 0.0f);
    glColor3f(0.0f, 1.0f, 0.0f);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(0.0f, 0.8f, 0.0f);
    glColor3f(0.0f, 0.0f, 1.0f);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(0.0f, 0.0f, 0.8f);
    glEnd();
    glLineWidth(1.0f);

    if (coneList == 0 && quadric) {
        // 50 x 50 facets per cone: compiled once, one call per frame.
        coneList = glGenLists(1);
        if (coneList != 0) {
            glNewList(coneList, GL_COMPILE);
            const auto cone = [quadric](float r, float g, float b, float angle, float ax, float ay, float tx,
                                        float ty, float tz) {
                glColor3f(r, g, b);
                glPushMatrix();
                glTranslatef(tx, ty, tz);
                if (angle != 0.0f)
                    glRotatef(angle, ax, ay, 0.0f);
                gluCylinder(quadric, 0.07, 0.0, 0.24, 50, 50);
                // The disk closes the cone's base and must face back along the arm, so its normals
                // are flipped, then restored for the next cone.
                gluQuadricOrientation(quadric, GLU_INSIDE);
                gluDisk(quadric, 0.0, 0.07, 50, 1);
                gluQuadricOrientation(quadric, GLU_OUTSIDE);
                glPopMatrix();
            };
            // GLU builds cones along +z; 90 degrees about Y points this one along +x, its tip at
            // 0.8 + 0.24 = 1.04.
            cone(1.0f, 0.0f, 0.0f, 90.0f, 0.0f, 1.0f, 0.8f, 0.0f, 0.0f);
            cone(0.0f, 1.0f, 0.0f, -90.0f, 1.0f, 0.0f, 0.0f, 0.8f, 0.0f);
            cone(0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.8f);
            glEndList();
        }
    }
    if (coneList != 0)
        glCallList(coneList);

    // The titles in the arms' colours: the raster colour is the current
    // colour when the position is set.
    SelectGLFont(20, 0, QStringLiteral("Arial"));
    glColor3f(1.0f, 0.0f, 0.0f);
    glRasterPos3f(0.8f, 0.0f, 0.1f);
    DrawGLBitmapText(QStringLiteral(" ") + xTitle);
    glColor3f(0.0f, 1.0f, 0.0f);
    glRasterPos3f(0.0f, 0.8f, 0.1f);
    DrawGLBitmapText(yTitle);
    glColor3f(0.0f, 0.0f, 1.0f);
    glRasterPos3f(0.0f, 0.0f, 1.0f);
    DrawGLBitmapText(zTitle);

    glPopMatrix();
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_LINE_SMOOTH);
}

} // namespace zr::scene3d
