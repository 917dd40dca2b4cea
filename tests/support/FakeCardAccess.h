#pragma once
// A card access for tests: disk images stand in for devices, temp folders for mount roots. Every
// call is logged; any call can be refused with a scripted result.

#include "platform/CardAccess.h"

#include <QtCore/QMap>
#include <QtCore/QStringList>

namespace kcvtest {

class FakeCardAccess : public CardAccess {
public:
    struct Card {
        QString image;     // the "device"
        QString root;      // where it is mounted now; empty when it is not
        QString nextRoot;  // where the next mount puts it; root when empty
        QString lastRoot;  // where it was before the last unmount
    };
    QMap<QString, Card> cards;           // by device name
    QMap<QString, QString> pinRefusals;  // device -> the guard's reason
    QMap<QString, Result> refusals;      // "reach", "unmount", "mount", "rescan", "open", "check"
    QStringList unmounted;               // unmountedVolumes()
    bool consistent = true;              // the check's answer
    QStringList calls;                   // "unmount(sdb1)", "mount(sdb1)=/root/", ...

    void addCard(const QString& device, const QString& image, const QString& root)
    {
        cards[device] = {image, root, QString()};
    }

    QString deviceOfRoot(const QString& root) override
    {
        for (auto it = cards.cbegin(); it != cards.cend(); ++it) {
            if (!it->root.isEmpty() && it->root == root)
                return it.key();
        }
        return QString();
    }
    QStringList unmountedVolumes() override { return unmounted; }
    bool pin(const QString& device, VolumeRef* ref, QString* why) override
    {
        if (pinRefusals.contains(device)) {
            *why = pinRefusals[device];
            return false;
        }
        if (!cards.contains(device)) {
            *why = device + " is not a block device";
            return false;
        }
        *ref = VolumeRef::image(cards[device].image);
        ref->name = device;
        return true;
    }
    Result canReach(const VolumeRef& ref, bool write) override
    {
        calls << QString("reach(%1,%2)").arg(ref.name, write ? "rw" : "r");
        return refusals.value("reach");
    }
    Result unmount(const VolumeRef& ref) override
    {
        calls << QString("unmount(%1)").arg(ref.name);
        const Result r = refusals.value("unmount");
        if (r.ok()) {
            Card& card = cards[ref.name];
            if (!card.root.isEmpty())
                card.lastRoot = card.root;
            card.root.clear();
        }
        return r;
    }
    Result mount(const VolumeRef& ref, QString* root) override
    {
        const Result r = refusals.value("mount");
        Card& card = cards[ref.name];
        if (r.ok()) {
            card.root = card.nextRoot.isEmpty() ? card.lastRoot : card.nextRoot;
            *root = card.root;
        }
        calls << QString("mount(%1)=%2").arg(ref.name, r.ok() ? *root : QString("refused"));
        return r;
    }
    Result rescan(const VolumeRef& ref) override
    {
        calls << QString("rescan(%1)").arg(ref.name);
        return refusals.value("rescan");
    }
    Result openDevice(quint64 number, bool write, int flags, int* fd) override
    {
        calls << QString("open(%1)").arg(number);
        *fd = -1;
        const Result r = refusals.value("open", Result{ServiceMissing, QString()});
        return r;
    }
    Result check(const VolumeRef& ref, bool* ok) override
    {
        calls << QString("check(%1)").arg(ref.name);
        *ok = consistent;
        return refusals.value("check");
    }
};

}  // namespace kcvtest
