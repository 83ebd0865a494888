#pragma once
// Versioned tags written before every serialised object: "Name_a.b.c".
#include <QString>

// Splits a tag at its last '_' into the name and the version number
// ((a*100)+b)*100+c, parts read with the C library's atoi rules. Both outputs
// are always set (empty and 0 first).
void ParseVersionTag(QString tag, QString& name, int& version);
