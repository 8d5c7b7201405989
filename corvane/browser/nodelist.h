// nodelist: a small singly linked list that owns its nodes, appended to and walked
// with one cursor (First, then Next until null). Nodes leave it only when it is
// destroyed.
#ifndef CORVANE_NODELIST_H
#define CORVANE_NODELIST_H

#include "desktopnode.h"

class nodelink {
public:
    explicit nodelink(desktopnode* held);
    virtual ~nodelink();  // destroys the node

    nodelink* next;
    desktopnode* node;

private:
    nodelink(const nodelink&) = delete;
    nodelink& operator=(const nodelink&) = delete;
};

class nodelist {
public:
    nodelist();
    virtual ~nodelist();  // destroys every link and so every node

    // 1 when the node was added; 0 when no link could be allocated (the node stays
    // with the caller).
    int Append(desktopnode* node);
    desktopnode* First();
    desktopnode* Next();
    int Count();

private:
    nodelist(const nodelist&) = delete;
    nodelist& operator=(const nodelist&) = delete;

    nodelink* head;
    nodelink* tail;
    nodelink* cursor;
    int count;
};

#endif
