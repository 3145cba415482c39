#pragma once

#include "project/document/SProjectData.h"

/**
    The project document of a timeline document tab: a project whose tracks carry the
    timeline's view settings (SViewExtras), read from and written to their `ViewExtras` nodes.
    A plain SProjectData makes none, so its tracks skip those nodes.
*/
class SDocumentData : public SProjectData
{
public:
    explicit SDocumentData(ProjectType type = eTimelineDocument);

    std::unique_ptr<SViewExtrasBase> CreateViewExtras() const override;
};
