/*
 * Turns a cancelled load into LoadCancelled; only the first cancel() emits cancelled().
 */
#include "load_control.h"

void LoadControl::throwIfCancelled() const {
    if (isCancelled())
        throw LoadCancelled();
}

void LoadControl::cancel() {
    if (m_cancelled.exchange(true))
        return;
    Q_EMIT cancelled();
}
