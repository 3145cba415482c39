<?xml version="1.0" encoding="UTF-8"?>
<!--
  The cue sheet as plain text: the project's properties, then one block of lines per piece of
  music with its composers and publishers. Reads "report.xml".
-->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="text" encoding="UTF-8"/>
  <xsl:variable name="nl" select="'&#10;'"/>

  <xsl:template match="/cuesheet">
    <xsl:value-of select="title"/><xsl:value-of select="$nl"/>
    <xsl:value-of select="$nl"/>
    <xsl:text>Project: </xsl:text><xsl:value-of select="ProjectProperties/Project"/><xsl:value-of select="$nl"/>
    <xsl:text>Date: </xsl:text><xsl:value-of select="ProjectProperties/Date"/><xsl:value-of select="$nl"/>
    <xsl:text>Project file: </xsl:text><xsl:value-of select="ProjectProperties/URL"/><xsl:value-of select="$nl"/>
    <xsl:text>Project length: </xsl:text><xsl:value-of select="ProjectProperties/ProjectLength"/><xsl:value-of select="$nl"/>
    <xsl:text>Total audio length: </xsl:text><xsl:value-of select="ProjectProperties/TotalAudioLength"/><xsl:value-of select="$nl"/>
    <xsl:text>Video: </xsl:text><xsl:value-of select="ProjectProperties/VideoFile"/><xsl:value-of select="$nl"/>
    <xsl:text>Information: </xsl:text><xsl:value-of select="ProjectProperties/AdditionalInfo1"/><xsl:value-of select="$nl"/>
    <xsl:value-of select="$nl"/>
    <xsl:value-of select="AudioBlocksDescriptionsTitle"/><xsl:value-of select="$nl"/>
    <xsl:for-each select="Elements/Element">
      <xsl:value-of select="$nl"/>
      <xsl:value-of select="BlockNumber"/><xsl:text>. </xsl:text><xsl:value-of select="@name"/>
      <xsl:if test="number(@CueID) &gt; 0"> [<xsl:value-of select="@CueID"/>]</xsl:if>
      <xsl:value-of select="$nl"/>
      <xsl:text>   Start </xsl:text><xsl:value-of select="start"/>
      <xsl:text>, length </xsl:text><xsl:value-of select="length"/>
      <xsl:if test="variation != ''">, variation <xsl:value-of select="variation"/></xsl:if>
      <xsl:value-of select="$nl"/>
      <xsl:for-each select="Composer">
        <xsl:text>   Composer: </xsl:text><xsl:value-of select="@name"/>
        <xsl:if test="@affiliation != ''"> (<xsl:value-of select="@affiliation"/>)</xsl:if>
        <xsl:if test="@ComposerShare != ''"><xsl:text> </xsl:text><xsl:value-of select="@ComposerShare"/></xsl:if>
        <xsl:value-of select="$nl"/>
      </xsl:for-each>
      <xsl:for-each select="Publisher">
        <xsl:text>   Publisher: </xsl:text><xsl:value-of select="@name"/>
        <xsl:if test="@affiliation != ''"> (<xsl:value-of select="@affiliation"/>)</xsl:if>
        <xsl:if test="@PublisherShare != ''"><xsl:text> </xsl:text><xsl:value-of select="@PublisherShare"/></xsl:if>
        <xsl:value-of select="$nl"/>
      </xsl:for-each>
    </xsl:for-each>
  </xsl:template>
</xsl:stylesheet>
