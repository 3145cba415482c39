#pragma once

#include "engine/export/CExportFormat.h"

/**
    An offline render that the export writers start and watch: it writes one request's file on
    a thread of its own while the caller polls its progress and result and may cancel it. The
    engine's mixer renders sessions this way; `CSourceRenderer` renders any sample source.
*/
class CExportRenderer
{
public:
    virtual ~CExportRenderer() = default;

    /** Starts the render; false when nothing could be started. */
    virtual bool renderAudio(const CExportRequest& request) = 0;
    /** A render was started and has not ended yet. */
    virtual bool isRendering() const = 0;
    /** Percent done, 0 to 100; 0 before a render. */
    virtual float renderProgress() const = 0;
    /** Asks the render to stop and waits until it has; its file is not kept. */
    virtual void cancelRender() = 0;
    /** False without a render or when it failed; `error` gets the render's error code. */
    virtual bool renderResult(int& error) const = 0;
    /** Blocks the caller until the render ends or the time has passed. */
    virtual void waitForRender(int milliseconds) = 0;
};
