#pragma once
// Folder listings kept for reuse: while one of these lives, each folder is read once and that listing
// answers every later question about it (see resolveListedPath), until the keeper is cleared or ends.
// For work that asks one card many questions in a row, such as opening it, so that the card's large
// folders are read once. Keepers live on one thread (a keeper made while another lives shares its
// listings); another thread's questions are answered by fresh reads.

#include "platform/FolderListing.h"

#include <QtCore/QString>

#include <memory>

class KeptFolderListings {
public:
    KeptFolderListings();
    ~KeptFolderListings();
    KeptFolderListings(const KeptFolderListings&) = delete;
    KeptFolderListings& operator=(const KeptFolderListings&) = delete;

    // Forgets every kept listing (they are shared by all keepers), so the next question about a
    // folder reads it again.
    static void clear();

    // The folder's listing: the kept one while a keeper lives (read now when there is none yet),
    // else one read now.
    static std::shared_ptr<const FolderListing> of(const QString& folder);
};
