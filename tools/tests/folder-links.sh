#!/usr/bin/env bash
# Makes the links that core_tests' FolderLinks tests remove folders through,
# from the host's side: under Wine a program can make no link
# (CreateSymbolicLink makes nothing), but it sees one that the host made.
#   folder-links.sh <folder>
# The folder is made afresh (the host's rm removes a link, never what it
# points at) and holds:
#   linked-full -> full            linked-empty -> empty
#   holder/linked-empty -> ../empty-too
#   holder/linked-file -> ../outside.txt
# with the folders full, empty, empty-too and holder empty and no
# outside.txt yet: the tests write the files they look for.
set -euo pipefail
folder=$1
rm -rf "$folder"
mkdir -p "$folder/full" "$folder/empty" "$folder/empty-too" "$folder/holder"
ln -s full "$folder/linked-full"
ln -s empty "$folder/linked-empty"
ln -s ../empty-too "$folder/holder/linked-empty"
ln -s ../outside.txt "$folder/holder/linked-file"
echo "folder-links: made the links of $folder"
