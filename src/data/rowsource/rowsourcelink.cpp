/*
 * Attaching and detaching go through the row source's own addLink and removeLink; the destructor
 * detaches.
 */
#include "rowsource/rowsourcelink.h"

#include "rowsource/rowsource.h"

RowSourceLink::~RowSourceLink()
{
    setRowSource(nullptr);
}

void RowSourceLink::setRowSource(RowSource *source)
{
    if (source == m_source)
        return;
    if (m_source)
        m_source->removeLink(this);
    if (source)
        source->addLink(this);
}
