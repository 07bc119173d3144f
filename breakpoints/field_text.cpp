/*
 * Holds the parts of FieldText that deal with shared blocks. Copying adds a reference, moving
 * hands the bytes over and empties the source, and the last release frees the block.
 */
#include "breakpoints/field_text.h"

#include <new>

FieldText::FieldText(const FieldText& other) noexcept {
    std::memcpy(m_Raw, other.m_Raw, sizeof m_Raw);
    if (!IsInline()) GetBlock()->references.fetch_add(1, std::memory_order_relaxed);
}

FieldText& FieldText::operator=(const FieldText& other) noexcept {
    if (this != &other) {
        // The new reference is taken before the old one is given up.
        if (!other.IsInline()) other.GetBlock()->references.fetch_add(1, std::memory_order_relaxed);
        Release();
        std::memcpy(m_Raw, other.m_Raw, sizeof m_Raw);
    }
    return *this;
}

FieldText& FieldText::operator=(FieldText&& other) noexcept {
    if (this != &other) {
        Release();
        std::memcpy(m_Raw, other.m_Raw, sizeof m_Raw);
        other.Reset();
    }
    return *this;
}

FieldText& FieldText::AssignLong(const char* data, std::size_t size) {
    // The new text is made first: data may lie in this one's own block.
    FieldText text;
    text.Set(data, size);
    return *this = std::move(text);
}

// Overwrites m_Raw without releasing it, so call it on a text that owns no block yet.
void FieldText::Set(const char* data, std::size_t size) {
    if (size <= kInlineSize) {
        Reset();
        m_Raw[0] = static_cast<unsigned char>(size << 1);
        if (size != 0) std::memcpy(m_Raw + 1, data, size);
        return;
    }
    // Block already has one byte of text, which leaves room for the closing 0.
    void* memory = ::operator new(sizeof(Block) + size);
    Block* block = new (memory) Block;
    block->references.store(1, std::memory_order_relaxed);
    block->size = size;
    std::memcpy(block->text, data, size);
    block->text[size] = '\0';
    SetBlock(block);
}

void FieldText::ReleaseBlock() noexcept {
    Block* block = GetBlock();
    // fetch_sub returns the count before the subtraction, so 1 means this was the last holder.
    if (block->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        block->~Block();
        ::operator delete(block);
    }
}
