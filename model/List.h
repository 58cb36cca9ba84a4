// List<T>: a doubly linked list that the library shares with its host.
// Layout (part of the interface): m_count, m_unchanged, m_head, m_tail; a node holds m_value,
// m_next (towards the tail) and m_prev (towards the head). Every insertion and removal clears
// m_unchanged. The library appends (AddTail), reads the last element (GetTail, IsEmpty) and drops
// it (RemoveTail); hosts may use the rest.
#pragma once

#include <utility>

namespace workcal {

template <typename T>
class List {
public:
    class l_list {
    public:
        explicit l_list(const T& value) : m_value(value) {}
        virtual ~l_list() = default;
        // Sets both links to null.
        virtual void reset() {
            m_next = nullptr;
            m_prev = nullptr;
        }

        T m_value;
        l_list* m_next = nullptr;  // next node towards the tail
        l_list* m_prev = nullptr;  // previous node towards the head
    };

    List() = default;
    List(const List& other) { appendAll(other); }
    ~List() { RemoveAll(); }
    List& operator=(const List& other) {
        if (this != &other) {
            RemoveAll();
            appendAll(other);
        }
        return *this;
    }

    void AddTail(const T& value) {
        auto* node = new l_list(value);
        node->m_prev = m_tail;
        if (m_tail != nullptr) {
            m_tail->m_next = node;
        } else {
            m_head = node;
        }
        m_tail = node;
        ++m_count;
        m_unchanged = false;
    }

    // REQUIRES: !IsEmpty().
    void RemoveTail() { unlink(m_tail); }
    void RemoveHead() { unlink(m_head); }

    void RemoveAll() {
        while (m_head != nullptr) {
            unlink(m_head);
        }
    }

    // REQUIRES: !IsEmpty().
    T& GetTail() { return m_tail->m_value; }
    const T& GetTail() const { return m_tail->m_value; }
    T& GetHead() { return m_head->m_value; }
    const T& GetHead() const { return m_head->m_value; }

    bool IsEmpty() const { return m_count == 0; }
    int GetCount() const { return m_count; }

    // Walks from the head: for (auto* n = list.Head(); n; n = n->m_next).
    const l_list* Head() const { return m_head; }
    l_list* Head() { return m_head; }

private:
    void appendAll(const List& other) {
        for (const l_list* n = other.m_head; n != nullptr; n = n->m_next) {
            AddTail(n->m_value);
        }
    }

    void unlink(l_list* node) {
        if (node == nullptr) {
            return;
        }
        if (node == m_head) {
            m_head = node->m_next;
            if (m_head != nullptr) {
                m_head->m_prev = nullptr;
            } else {
                m_tail = nullptr;
            }
        } else {
            node->m_prev->m_next = node->m_next;
            if (node->m_next != nullptr) {
                node->m_next->m_prev = node->m_prev;
            } else {
                m_tail = node->m_prev;
            }
        }
        delete node;
        --m_count;
        m_unchanged = false;
    }

    int m_count = 0;           // number of nodes
    bool m_unchanged = true;   // cleared by every insertion and removal
    l_list* m_head = nullptr;  // first node, null when empty
    l_list* m_tail = nullptr;  // last node, null when empty
};

}  // namespace workcal
