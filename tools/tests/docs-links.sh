#!/usr/bin/env bash
# Checks every relative link of the README and the pages under docs/: the
# file it names must be there, and a "#anchor" must be one that a heading of
# that page gives, by GitHub's rule (the heading's text in lower case,
# punctuation dropped, each space a "-", and "-1", "-2" ... after a repeat).
# Links in code (fenced blocks and `spans`) and web addresses are not
# checked. Names each broken link and fails when there is one.
#   docs-links.sh [<repository root>]
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
cd "$root"

pages=(README.md docs/*.md)
perl -CSD -Mutf8 -e '
use strict;
use warnings;
use File::Basename qw(dirname);

my %anchorsOf;

# The lines of a page outside fenced code blocks, with their numbers.
sub prose_lines {
    my ($path) = @_;
    open(my $file, "<:encoding(UTF-8)", $path) or return ();
    my ($fence, $number, @lines) = ("", 0);
    while (my $line = <$file>) {
        ++$number;
        chomp $line;
        if ($line =~ /^\s*(```|~~~)/) {
            if ($fence eq "") { $fence = $1; } elsif ($1 eq $fence) { $fence = ""; }
            next;
        }
        push @lines, [$number, $line] if $fence eq "";
    }
    return @lines;
}

sub anchor_of {
    my ($heading) = @_;
    $heading =~ s/\[([^\]]*)\]\([^)]*\)/$1/g;
    $heading =~ s/`//g;
    $heading = lc $heading;
    $heading =~ s/[^\p{L}\p{M}\p{N}_ -]//g;
    $heading =~ s/ /-/g;
    return $heading;
}

sub anchors {
    my ($path) = @_;
    return $anchorsOf{$path} if $anchorsOf{$path};
    my (%anchors, %seen);
    for my $entry (prose_lines($path)) {
        next unless $entry->[1] =~ /^#{1,6}\s+(.*?)\s*#*\s*$/;
        my $anchor = anchor_of($1);
        my $repeat = $seen{$anchor}++;
        $anchors{$repeat ? "$anchor-$repeat" : $anchor} = 1;
    }
    return $anchorsOf{$path} = \%anchors;
}

my ($broken, $checked) = (0, 0);
for my $page (@ARGV) {
    for my $entry (prose_lines($page)) {
        my ($number, $line) = @$entry;
        $line =~ s/`[^`]*`//g;
        while ($line =~ /\]\(\s*([^)\s]+)(?:\s+"[^"]*")?\s*\)/g) {
            my $target = $1;
            next if $target =~ /^[A-Za-z][A-Za-z0-9+.-]*:/;
            my ($file, $anchor) = $target =~ /^([^#]*)(?:#(.*))?$/;
            my $folder = dirname($page);
            my $path = $file eq "" ? $page : $folder eq "." ? $file : "$folder/$file";
            1 while $path =~ s{(^|/)(?!\.\./)[^/]+/\.\./}{$1};
            ++$checked;
            my $problem;
            if (!-e $path) {
                $problem = "$path does not exist";
            } elsif (defined $anchor && !anchors($path)->{$anchor}) {
                $problem = "no heading of $path gives the anchor #$anchor";
            }
            next unless $problem;
            print STDERR "docs-links: $page:$number: ($target): $problem\n";
            ++$broken;
        }
    }
}
if ($broken) {
    print STDERR "docs-links: $broken broken link(s)\n";
    exit 1;
}
print "docs-links: the $checked relative links of ", scalar(@ARGV), " pages resolve\n";
' "${pages[@]}"
