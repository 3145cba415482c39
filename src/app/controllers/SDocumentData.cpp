/*
 * Gives a timeline document's tracks their view settings object, a new one per call.
 */
#include "app/controllers/SDocumentData.h"

#include "sequence/tracks/SViewExtras.h"

SDocumentData::SDocumentData(ProjectType type) : SProjectData(type) {}

std::unique_ptr<SViewExtrasBase> SDocumentData::CreateViewExtras() const
{
    return std::make_unique<SViewExtras>();
}
