#pragma once

#include "epg_program.h"

#include <QList>

// The programmes of one loaded guide, in the order the guide library returned them.
struct EPGData {
    QList<EPGProgram> programmes;
};
