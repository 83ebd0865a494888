#pragma once
// Lets the grid tools fetch the image of a grid the application already has
// open instead of reading its file again. The handler lends the image: the
// library never keeps or deletes it beyond the call.
#include <QString>
#include <functional>

class CmImage;

class CSetHandler {
public:
    using SelectDocHandler = std::function<CmImage*(const QString& name)>;
    static void SetSelectDocHandler(SelectDocHandler handler);
    // The open image called `name` (a window name or a full path; the
    // handler decides), or null when none is open or no handler is set.
    static CmImage* SelectDoc(const QString& name);
};
