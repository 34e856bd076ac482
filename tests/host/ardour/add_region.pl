#!/usr/bin/perl
# add_region.pl SESSION_DIR: puts a MIDI region into the "Synth" track of a session saved by
# create_session.lua (Ardour's Lua cannot make one): one A3 note held for four beats (two seconds at
# the session's 120 bpm), region from 0.5 s to 3.5 s; and makes sure the track's outputs go to the master bus.
use strict;
use warnings;
use File::Basename;

my $dir = shift or die "usage: add_region.pl SESSION_DIR\n";
my $name = basename($dir);

sub vlq { my $n = shift; my @b = ($n & 0x7f); $n >>= 7; while ($n) { unshift @b, ($n & 0x7f) | 0x80; $n >>= 7 } return pack("C*", @b) }
my $track = vlq(0) . pack("C3", 0x90, 57, 100) . vlq(1920 * 4) . pack("C3", 0x80, 57, 0) . vlq(0) . pack("C3", 0xff, 0x2f, 0);
my $smf = "MThd" . pack("Nnnn", 6, 0, 1, 1920) . "MTrk" . pack("N", length $track) . $track;
open(my $mid, ">:raw", "$dir/interchange/$name/midifiles/Note.mid") or die "cannot write the MIDI file: $!\n";
print $mid $smf;
close $mid;

my $file = "$dir/krv.ardour";
open(my $in, "<", $file) or die "cannot read $file: $!\n";
my $xml = do { local $/; <$in> };
close $in;

my $sc = 282240000; # Ardour's time unit: ticks per second
sub region {
    my ($id, $whole, $position) = @_;
    my $length = 3 * $sc;
    return qq{<Region name="Note" muted="0" opaque="1" locked="0" video-locked="0" automatic="0" whole-file="$whole" }
         . qq{import="0" external="0" sync-marked="0" left-of-split="0" right-of-split="0" hidden="0" position-locked="0" }
         . qq{valid-transients="0" start="a0" length="a$length\@a$position" position="a$position" sync-position="a0" }
         . qq{ancestral-start="a0" ancestral-length="a0\@a0" stretch="1" shift="1" layering-index="0" tags="" contents="1" }
         . qq{id="$id" type="midi" first-edit="nothing" source-0="900001" master-source-0="900001"/>};
}
my $count = 0;
$count += $xml =~ s{<Sources/>}{<Sources><Source name="Note.mid" type="midi" flags="" id="900001" origin="" captured-for="Synth" natural-position="a0"/></Sources>};
$count += $xml =~ s{<Regions/>}{"<Regions>" . region(900002, 1, 0) . "</Regions>"}e;
$count += $xml =~ s{(<Playlist id="\d+" name="Synth" type="midi"[^>]*)/>}{"$1>" . region(900003, 0, $sc / 2) . "</Playlist>"}e;
$count == 3 or die "the session does not have the expected shape ($count of 3 edits made)\n";
# Ardour connects new tracks to the master bus, depending on its settings: connect them where it did not.
for my $i (1, 2) {
    $xml =~ s{<Port type="audio" name="Synth/audio_out $i"/>}{<Port type="audio" name="Synth/audio_out $i"><Connection other="Master/audio_in $i"/></Port>};
    $xml =~ m{<Port type="audio" name="Synth/audio_out $i">\s*<Connection other="Master/audio_in $i"/>} or die "output $i is not connected\n";
}
open(my $out, ">", $file) or die "cannot write $file: $!\n";
print $out $xml;
close $out;
