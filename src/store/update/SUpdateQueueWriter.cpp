/*
 * Creates and edits the queue file that the update runs later read. Writers either call
 * StartUpdateFile, change the manager's document and end with FinishWriter, or hand a callback to
 * WriteToQueue, which can write to a separate document while another list is open. Whoever opened
 * the queue saves and closes it; a writer that finds it already open leaves both to the outer
 * caller. New entries take their tie and code permission from the manager's current state, so that
 * state must be set beforehand.
 */
#include "store/update/SUpdateQueueWriter.h"

#include <filesystem>
#include <system_error>

#include "store/account/SAccountMgr.h"
#include "store/packages/SPlacedPackages.h"
#include "store/update/SUpdateFileRules.h"
#include "store/update/SUpdateListReader.h"
#include "store/update/SUpdateMgr.h"

namespace fs = std::filesystem;

SUpdateQueueWriter::SUpdateQueueWriter(SUpdateMgr& mgr) : m_Mgr(mgr) {}

SFileSpec SUpdateQueueWriter::GetMasterUpdatesFile() const
{
    SFileSpec folder = m_Mgr.GetStandardFolder(eUpdatePacksFolder);
    // Callers see a missing folder as an invalid file specification and have to check for it.
    if (!folder.IsValid())
        return SFileSpec();
    std::error_code ignored;
    // The owner gets full access to the folder so that files can be created and removed in it. A
    // failure is ignored here and would show when the queue itself is written.
    fs::permissions(folder.GetNativePath(), fs::perms::owner_all, fs::perm_options::replace, ignored);
    // Background runs have a queue file of their own, so the result changes with the run mode.
    folder.AppendToPath(SString(m_Mgr.m_eRunMode == SUpdateMgr::eRunBackground ? FILE_BACKGROUND_UPDATES : FILE_MASTER_UPDATES));
    return folder;
}

void SUpdateQueueWriter::SetDefaultUpdateFile()
{
    m_Mgr.m_CurrentUpdateFile = GetMasterUpdatesFile();
}

void SUpdateQueueWriter::DeleteMasterUpdatesFile()
{
    // The document is closed before its file is removed.
    m_Mgr.Close();
    const SFileSpec queue = GetMasterUpdatesFile();
    std::error_code ignored;
    if (queue.IsValid())
        fs::remove(queue.GetNativePath(), ignored);
}

DOMNode* SUpdateQueueWriter::StartUpdateFile(bool& opened)
{
    // The flag becomes true only if this call opened the queue. It must reach FinishWriter, which
    // uses it to decide whether to save and close.
    opened = false;
    SetDefaultUpdateFile();
    // A queue that is already open is reused. Otherwise whatever document the manager holds is
    // closed first, so code that must keep another list open goes through WriteToQueue.
    if (m_Mgr.m_CurrentUpdateFile.IsValid() && !m_Mgr.m_bQueueOpen)
    {
        m_Mgr.Close();
        if (!m_Mgr.Open(&m_Mgr.m_CurrentUpdateFile))
            return nullptr;
        m_Mgr.m_bQueueOpen = true;
        opened = true;
    }
    if (!m_Mgr.IsOpen())
        return nullptr;
    if (DOMNode* root = m_Mgr.FindOneOf(SString(u"/Updates")))
        return root;
    DOMNode* element = xmlDocGetRootElement(m_Mgr.GetDocument());
    // A document without a root element is created anew, and its root then serves as the parent of
    // the entries.
    if (!element)
    {
        m_Mgr.CreateDocument(m_Mgr.GetRootNodeName());
        return xmlDocGetRootElement(m_Mgr.GetDocument());
    }
    return m_Mgr.CreateNode(SString(UDM_NODE_UPDATES), element);
}

bool SUpdateQueueWriter::FinishWriter(bool opened)
{
    // The queue was open before the writer began, so saving is left to the code that opened it.
    if (!opened)
        return true;
    const bool saved = m_Mgr.Save(nullptr, true, false);
    m_Mgr.Close();
    return saved;
}

bool SUpdateQueueWriter::WriteToQueue(const std::function<bool(SXMLBase& queue, DOMNode* root)>& write)
{
    // With nothing open, or with the queue itself open, the manager's own document can be used.
    // Only a different open document calls for the separate one below.
    if (!m_Mgr.IsOpen() || m_Mgr.m_bQueueOpen)
    {
        bool opened = false;
        DOMNode* root = StartUpdateFile(opened);
        const bool written = root != nullptr && write(m_Mgr, root);
        // FinishWriter stands first so that it runs even when the write failed; the other way
        // round, the short circuit would leave the queue open.
        return FinishWriter(opened) && written;
    }
    // The back end's list is open for the passes of its check: the queue is written beside it.
    SXMLCryptoBase queue;
    SFileSpec file = GetMasterUpdatesFile();
    if (!file.IsValid() || !queue.Open(&file))
        return false;
    DOMNode* root = queue.FindOneOf(SString(u"/Updates"));
    if (root == nullptr)
    {
        DOMNode* element = xmlDocGetRootElement(queue.GetDocument());
        root = element != nullptr ? queue.CreateNode(SString(UDM_NODE_UPDATES), element) : nullptr;
    }
    // The callback receives the document it must write to. Creating nodes through the manager here
    // would put them into the list being checked.
    const bool written = root != nullptr && write(queue, root);
    const bool saved = queue.Save(nullptr, true, false);
    queue.Close();
    // Tells the manager that entries reached the queue during a check, which its own open document
    // does not show.
    if (written && saved)
        m_Mgr.m_bQueuedDuringCheck = true;
    return written && saved;
}

void SUpdateQueueWriter::CleanupUpdates(bool deleteWork)
{
    if (deleteWork)
    {
        // The order matters: the work items are found through the open document, which the next
        // call closes and deletes. Placed-package records are pruned last, when the package files
        // are already gone.
        DeleteArchiveWorkItems();
        DeleteMasterUpdatesFile();
        SPlacedPackages(m_Mgr.GetStandardFolder(eUpdatePacksFolder)).Prune();
    }
    m_Mgr.Close();
}

void SUpdateQueueWriter::DeleteArchiveWorkItems() const
{
    std::vector<SUpdateInfo> entries;
    m_Mgr.Lists().ReadXMLUpdates(entries);
    // Deletion waits until the whole list has been examined, so that removing one item does not
    // affect the existence test of a later one.
    std::vector<SFileSpec> doomed;
    for (const SUpdateInfo& entry : entries)
        for (const SFileSpec& item : {entry.GetCleanupPath(), entry.GetCleanupFile()})
            if (item.IsValid() && item.Exists())
            {
                if (m_Mgr.Rules().IsInOwnFolders(item))
                    doomed.push_back(item);
                else
                    m_Mgr.Refuse(&entry, SString(u"a clean-up path outside the updater's folders is kept"));
            }
    // Works backwards so that contents go before their folder: for one entry the clean-up path was
    // added first and the clean-up file second, and the file is therefore removed first.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
    {
        std::error_code ignored;
        fs::remove_all(it->GetNativePath(), ignored);
    }
}

bool SUpdateQueueWriter::RebuildItemInfo() const
{
    // Reads back what AddDownloadInfo stored: the notify node's text and its name, cue and library
    // attributes. Without such a node, or without an account, nothing is saved and the result is
    // false.
    const DOMNode* notify = m_Mgr.IsOpen() ? m_Mgr.FindOneOf(SString(u"/Updates/ItemInfo/notify")) : nullptr;
    SAccountMgr* account = notify ? m_Mgr.GetAccount() : nullptr;
    if (!account)
        return false;
    account->SaveItemInfo(m_Mgr.GetChildNodeText(notify), m_Mgr.GetAttributeString(SString(UI_ATTR_NAME), notify),
                          m_Mgr.GetAttributeString(SString(UI_ATTR_CUE_ID), notify).GetLongValue(),
                          m_Mgr.GetAttributeString(SString(UI_ATTR_LIBRARY_ID), notify).GetLongValue());
    return true;
}

DOMNode* SUpdateQueueWriter::NewUpdateNode(SXMLBase& queue, DOMNode* root, bool tied)
{
    // A null root gives a null node, which lets callers pass the result of StartUpdateFile
    // straight in and test once.
    DOMNode* update = root ? queue.CreateNode(SString(u"Update"), root) : nullptr;
    if (update && tied && !m_Mgr.m_CurrentTie.IsEmpty())
        queue.CreateAttribute(SString(UI_ATTR_ITEM_TIE), m_Mgr.m_CurrentTie, update);
    // What an entry of a list that may not install program code adds may not either.
    if (update && !m_Mgr.m_bCurrentMayInstallCode)
        queue.CreateAttribute(SString(UI_ATTR_NO_CODE), SString(UI_ATTRVAL_TRUE), update);
    return update;
}

void SUpdateQueueWriter::AddMessage(SXMLBase& queue, DOMNode* update, const SString& text, const SString& title,
                            const SString& language)
{
    if (DOMNode* message = queue.CreateNodeWithValue(SString(UI_NODE_MESSAGE), text, update))
    {
        queue.CreateAttribute(SString(UI_ATTR_MESSAGE_LANGUAGE), language, message);
        queue.CreateAttribute(SString(UI_ATTR_MESSAGE_TITLE), title, message);
    }
}

bool SUpdateQueueWriter::PrepareUpdate(const SFileSpec& file, bool cleanup, long cueId)
{
    // A background run needs its header in the queue before the entry, and a failure there means
    // that no entry is added.
    if (m_Mgr.m_eRunMode == SUpdateMgr::eRunBackground && !AddBackgroundFileHeader(file))
        return false;
    return WriteToQueue([&](SXMLBase& queue, DOMNode* root) {
        DOMNode* update = NewUpdateNode(queue, root);
        if (!update)
            return false;
        const SString name = file.GetFileName();
        SString type = file.GetFileNameExtension();
        type.MakeUpper();
        DOMNode* target = queue.CreateNodeWithValue(SString(UI_XPATH_FILE), name, update);
        // A cue number above zero overrides the file's own type. "Pack.twup" with cue 0 becomes
        // type TWUP in UpdatePackages, while cue 12 gives type OGG in SoundFiles and puts the
        // number on the source.
        queue.CreateAttribute(SString(UI_ATTR_TYPE), cueId > 0 ? SString(u"OGG") : type, target);
        queue.CreateAttribute(SString(UI_ATTR_LOCATION), cueId > 0 ? SString(u"SoundFiles") : SString(u"UpdatePackages"), target);
        queue.CreateAttribute(SString(UI_ATTR_MODE), SString(u"Install"), target);
        DOMNode* source = queue.CreateNodeWithValue(SString(UI_NODE_SOURCE), name, update);
        queue.CreateAttribute(SString(UI_ATTR_LOCAL), SString(UI_ATTRVAL_TRUE), source);
        if (cueId > 0)
            queue.CreateAttribute(SString(UI_ATTR_CUE_ID), SString(cueId), source);
        // The folder is stored apart from the name; CheckForPendingLocalFiles joins an entry's
        // folder and file name again to recognise packages already queued.
        queue.CreateNodeWithValue(SString(UI_NODE_LOCAL_PATH), file.GetPathNoFileName(), update);
        // The recorded path is what the end of a run deletes once the entry is finished; without
        // clean-up the user's file stays.
        if (cleanup)
            queue.CreateNodeWithValue(SString(UI_NODE_CLEANUP_FILE), file.GetPath(), update);
        SString title = file.GetFileNameNoExtension();
        // Uses the archive title only if a string pack is loaded, and otherwise keeps the bare
        // file name.
        if (type == SString(u"TWDL"))
            title = m_Mgr.m_pStringPak ? m_Mgr.m_pStringPak->GetString("TITLE_FILE_ARCHIVE", title) : title;
        AddMessage(queue, update, file.GetPath(), title, LanguageToString(eLanguageEnglish));
        return true;
    });
}

bool SUpdateQueueWriter::AddBackgroundFileHeader(const SFileSpec& file)
{
    bool opened = false;
    DOMNode* root = StartUpdateFile(opened);
    if (root)
    {
        m_Mgr.CreateAttribute(SString(UI_ATTR_BACKGROUND), SString(UI_ATTRVAL_TRUE), root);
        // RestartBackgroundUpdates reads this attribute and passes it to the host when it resumes
        // the run.
        m_Mgr.CreateAttribute(SString(UI_ATTR_PACK_NAME), file.GetPath(), root);
    }
    return FinishWriter(opened) && root;
}

bool SUpdateQueueWriter::PrepareDownloadUpdate(const SString& address, bool build)
{
    return WriteToQueue([&](SXMLBase& queue, DOMNode* root) {
        DOMNode* update = NewUpdateNode(queue, root);
        if (!update)
            return false;
        SPurchaseItemInfo item;
        SAccountMgr* account = m_Mgr.GetAccount();
        // The purchase supplies the name for the messages if the account can provide it; otherwise
        // a default text is used, so the entry is written either way.
        const SString name = account && account->GetItemInfo(item) ? item.m_Name : m_Mgr.Text("TEXT_DEFAULT_NAME");
        queue.CreateNodeWithValue(SString(UI_NODE_INSTRUCTION), SString(build ? UI_INSTR_BUILD : UI_INSTR_DOWNLOAD), update);
        queue.CreateNodeWithValue(SString(UI_NODE_SOURCE), address, update);
        AddMessage(queue, update, m_Mgr.Text(build ? "MESSAGE_BUILD_DOWNLOAD" : "MESSAGE_DOWNLOAD"),
                   m_Mgr.Text(build ? "TITLE_BUILD_DOWNLOAD" : "TITLE_DOWNLOAD", name), LanguageToString(eLanguageEnglish));
        queue.CreateNodeWithValue(SString(UI_NODE_TASK_MESSAGE), m_Mgr.Text("TEXT_TASK_DOWNLOAD", name), update);
        return true;
    });
}

bool SUpdateQueueWriter::AddDownloadInfo(const SPurchaseItemInfo& item)
{
    bool opened = false;
    DOMNode* root = StartUpdateFile(opened);
    DOMNode* info = root ? m_Mgr.CreateNode(SString(UI_NODE_ITEMINFO), root) : nullptr;
    // The tie links this record to its update entries. FinishQueueRun keeps the record while an
    // entry with the same tie remains, and removes it afterwards.
    if (info && !m_Mgr.m_CurrentTie.IsEmpty())
        m_Mgr.CreateAttribute(SString(UI_ATTR_ITEM_TIE), m_Mgr.m_CurrentTie, info);
    if (DOMNode* notify = info ? m_Mgr.CreateNodeWithValue(SString(UI_INSTR_NOTIFY), item.m_ListingURL, info) : nullptr)
    {
        m_Mgr.CreateAttribute(SString(UI_ATTR_NAME), item.m_Name, notify);
        m_Mgr.CreateAttribute(SString(UI_ATTR_CUE_ID), SString(item.m_CueID), notify);
        m_Mgr.CreateAttribute(SString(UI_ATTR_LIBRARY_ID), SString(item.m_LibraryID), notify);
    }
    return FinishWriter(opened) && info;
}

bool SUpdateQueueWriter::AddNotifyStep()
{
    bool opened = false;
    // StartUpdateFile sets the flag while the argument is evaluated, so it is valid by the time
    // FinishWriter uses it, even if no node was created.
    DOMNode* update = NewUpdateNode(m_Mgr, StartUpdateFile(opened));
    if (update)
    {
        // TieHasFailure leaves out entries with this instruction, so the step does not block its
        // own purchase.
        m_Mgr.CreateNodeWithValue(SString(UI_NODE_INSTRUCTION), SString(UI_INSTR_NOTIFY), update);
        AddMessage(m_Mgr, update, m_Mgr.Text("TEXT_UPDATE_DETAIL"), m_Mgr.Text("TEXT_UPDATE_ACCOUNT"), LanguageToString(eLanguageEnglish));
    }
    return FinishWriter(opened) && update;
}

bool SUpdateQueueWriter::PrepareDisplayUpdate(const SPurchaseItemInfo& item)
{
    bool opened = false;
    DOMNode* update = NewUpdateNode(m_Mgr, StartUpdateFile(opened));
    if (update)
    {
        m_Mgr.CreateNodeWithValue(SString(UI_NODE_LISTING), item.m_ListingURL, update);
        AddMessage(m_Mgr, update, m_Mgr.Text("TEXT_DOWNLOAD_INSTALL", item.m_Name), item.m_Name, LanguageToString(eLanguageEnglish));
    }
    return FinishWriter(opened) && update;
}

DOMNode* SUpdateQueueWriter::GetFileUpdatesNode(const SFileSpec& file)
{
    // This flag does not leave the function. The callers note whether the queue was open before
    // calling, and save and close it on that basis.
    bool opened = false;
    DOMNode* root = StartUpdateFile(opened);
    if (!root)
        return nullptr;
    // Moves and deletions share one entry: a second request finds the existing node and adds to
    // it, so the folder stored below is that of the first request.
    if (DOMNode* existing = m_Mgr.FindOneOf(SString(u"/Updates/Update[@name=\"MoveFiles\"]")))
        return existing;
    // Left without a tie because the entry gathers file operations that need not belong to one
    // purchase.
    DOMNode* update = NewUpdateNode(m_Mgr, root, false);
    if (!update)
        return nullptr;
    const SString folder = file.IsFolder() ? file.GetPath() : file.GetPathNoFileName();
    m_Mgr.CreateAttribute(SString(UI_ATTR_DB_NAME), SString(UI_ATTRVAL_MOVE_FILES), update);
    m_Mgr.CreateAttribute(SString(UI_ATTR_STATUS), SString(u"Ready"), update);
    DOMNode* source = m_Mgr.CreateNodeWithValue(SString(UI_NODE_SOURCE), folder, update);
    m_Mgr.CreateAttribute(SString(UI_ATTR_LOCAL), SString(UI_ATTRVAL_TRUE), source);
    DOMNode* target = m_Mgr.CreateNodeWithValue(SString(UI_XPATH_FILE), folder, update);
    m_Mgr.CreateAttribute(SString(UI_ATTR_LOCATION), SString(u"SoundFiles"), target);
    m_Mgr.CreateAttribute(SString(UI_ATTR_MODE), SString(u"Move"), target);
    AddMessage(m_Mgr, update, m_Mgr.Text("UPDMGR_MOVE_NODE_TEXT"), m_Mgr.Text("UPDMGR_MOVE_NODE_TITLE"), SString(XMLATTRVAL_LANG_ENGLISH));
    return update;
}

bool SUpdateQueueWriter::AddFileMoveUpdate(const SFileSpec& destination, const SFileSpec& source, bool copy)
{
    // Must be read before the next call, which may open the queue and change the flag.
    const bool wasOpen = m_Mgr.m_bQueueOpen;
    DOMNode* moves = GetFileUpdatesNode(source);
    // The node's text holds the destination and its attribute the source; the copy mark is written
    // only when the original is to stay.
    if (DOMNode* move = moves ? m_Mgr.CreateNodeWithValue(SString(UI_NODE_MOVE), destination.GetPath(), moves) : nullptr)
    {
        m_Mgr.CreateAttribute(SString(UI_NODE_SOURCE), source.GetPath(), move);
        if (copy)
            m_Mgr.CreateAttribute(SString(UI_ATTR_COPY), SString(UI_ATTRVAL_TRUE), move);
    }
    return FinishWriter(!wasOpen) && moves;
}

bool SUpdateQueueWriter::AddFileDeleteUpdate(const SFileSpec& file)
{
    const bool wasOpen = m_Mgr.m_bQueueOpen;
    DOMNode* moves = GetFileUpdatesNode(file);
    // The deletion is only recorded here, as a child of the shared entry; the file itself is not
    // touched.
    if (moves)
        m_Mgr.CreateNodeWithValue(SString(UI_NODE_REMOVE), file.GetPath(), moves);
    return FinishWriter(!wasOpen) && moves;
}
